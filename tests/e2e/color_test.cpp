// Whether the executable colours its output: decided by SKYLOFT_COLOR, the
// host's setting and whether standard output is a console that wants them
// (NO_COLOR and TERM=dumb say it does not).

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const char kRed[] = "\x1b[1;31m";

class ColorE2ETest : public ::testing::Test {
 protected:
  // A failing command run (its FAILED banner is red when colours are on),
  // with standard output on a pseudo-terminal or on a pipe.
  std::string RunPlugin(const char* color, support::Run::Output output) {
    std::map<std::string, std::string> env{{"SKYLOFT_HOME", home_.path()}, {"LANG", "en_US.UTF-8"}};
    if (color) env["SKYLOFT_COLOR"] = color;
    return support::RunPlugin({.args = {"service-broker", "b1"}, .env = env, .output = output}).out;
  }
  std::string RunOnConsole(const char* color) { return RunPlugin(color, support::Run::Output::Terminal); }
  std::string RunOnPipe(const char* color) { return RunPlugin(color, support::Run::Output::Separate); }

  support::TempDir home_;
};

TEST_F(ColorE2ETest, ConsoleAndVariableDecide) {
  std::string console = RunOnConsole(nullptr);
  ASSERT_NE(console.find("FAILED"), std::string::npos) << console;
  EXPECT_NE(console.find(kRed), std::string::npos) << "a console gets colours";

  std::string console_off = RunOnConsole("false");
  ASSERT_NE(console_off.find("FAILED"), std::string::npos);
  EXPECT_EQ(console_off.find('\x1b'), std::string::npos) << "SKYLOFT_COLOR=false wins on a console";

  std::string piped = RunOnPipe(nullptr);
  ASSERT_NE(piped.find("FAILED"), std::string::npos) << piped;
  EXPECT_EQ(piped.find('\x1b'), std::string::npos) << "redirected output is plain";

  std::string piped_on = RunOnPipe("true");
  EXPECT_NE(piped_on.find(std::string(kRed) + "FAILED"), std::string::npos)
      << "SKYLOFT_COLOR=true wins on a pipe";

  std::string other_case = RunOnPipe("TRUE");
  EXPECT_EQ(other_case.find('\x1b'), std::string::npos) << "TRUE counts as not set";
}

TEST_F(ColorE2ETest, NoColorAndDumbTerminalSwitchOffOnlyWhatTheConsoleWouldGet) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* host_setting;  // ColorEnabled in the host's file; nullptr: none
    bool colours;
  };
  const Case cases[] = {
      {{{"NO_COLOR", "1"}}, nullptr, false},
      {{{"NO_COLOR", "no"}}, nullptr, false},
      {{{"NO_COLOR", ""}}, nullptr, true},
      {{{"TERM", "dumb"}}, nullptr, false},
      {{{"TERM", "xterm-256color"}}, nullptr, true},
      {{{"TERM", "DUMB"}}, nullptr, true},
      {{{"NO_COLOR", "1"}, {"SKYLOFT_COLOR", "true"}}, nullptr, true},
      {{{"TERM", "dumb"}, {"SKYLOFT_COLOR", "true"}}, nullptr, true},
      {{{"NO_COLOR", "1"}}, "true", true},
      {{{"TERM", "dumb"}}, "true", true},
      {{{"NO_COLOR", "1"}, {"TERM", "dumb"}}, "", false},
  };
  for (const Case& c : cases) {
    support::TempDir home;
    if (c.host_setting) {
      support::WriteFile(home.Path(".skyloft/config.json"),
                         std::string(R"({"ColorEnabled": ")") + c.host_setting + R"("})");
    }
    std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.path()}, {"LANG", "en_US.UTF-8"}};
    env.insert(c.env.begin(), c.env.end());
    std::string out =
        support::RunPlugin(
            {.args = {"service-broker", "b1"}, .env = env, .output = support::Run::Output::Terminal})
            .out;
    std::string label;
    for (const auto& [name, value] : c.env) label += name + "=" + value + " ";
    label += std::string("host setting ") + (c.host_setting ? c.host_setting : "(none)");
    ASSERT_NE(out.find("FAILED"), std::string::npos) << label << "\n" << out;
    EXPECT_EQ(out.find(std::string(kRed) + "FAILED") != std::string::npos, c.colours) << label;
    if (!c.colours) {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << label << "\n" << out;
    }
  }
}

}  // namespace
