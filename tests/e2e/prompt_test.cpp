// Prompts of the built plug-in: answered on a terminal, as a person types
// them, and from standard input that never ends a line.

#include "e2e/catalog_e2e.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PromptE2E : public ::testing::Test {
 protected:
  support::ProcessResult Run(std::vector<std::string> args, std::string input, support::Run::Output output) {
    std::map<std::string, std::string> env = environment(home, console);
    env["CONSOLE_API_ENDPOINT"] = console.URL();
    return support::RunPlugin(
        {.args = std::move(args), .env = std::move(env), .input = std::move(input), .output = output});
  }

  FakeServer console{FakeServer::StrictOptions()};
  Home home;
};

TEST_F(PromptE2E, AnswerTypedOnATerminalIsShownOnceByTheTerminal) {
  support::ProcessResult r =
      Run({"service-offering-delete", "mqcloud"}, "no\n", support::Run::Output::Terminal);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Are you sure you want to delete the service offering 'mqcloud'? (yes/no) > "),
            std::string::npos)
      << r.out;
  // The terminal's own echo; the plug-in adds none.
  EXPECT_EQ(Count(r.out, "no\r\n"), 1u) << r.out;
  EXPECT_TRUE(console.Requests().empty());
}

TEST_F(PromptE2E, OverlongAnswerFailsTheCommand) {
  // Trimmed, the line would read "yes"; it is refused for its length, and
  // nothing is deleted.
  support::ProcessResult r = Run({"service-offering-delete", "mqcloud"}, std::string(8000, ' ') + "yes\n",
                                 support::Run::Output::Merged);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Are you sure you want to delete the service offering 'mqcloud'? (yes/no) > FAILED\n"
            "Could not read from input: the answer is longer than 4096 bytes\n\n");
  EXPECT_TRUE(console.Requests().empty());
}

TEST_F(PromptE2E, AQuestionWhoseInputEndsSaysSoAndNamesForce) {
  const std::string question = "Are you sure you want to delete the service offering 'mqcloud'? (yes/no) > ";
  const std::string ended =
      "No answer was given: the input ended. Run the command again with -f to go ahead without a question.";

  // Standard input that holds nothing: the output is a pipe, written as it came.
  support::ProcessResult piped =
      Run({"service-offering-delete", "mqcloud"}, "", support::Run::Output::Merged);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, question + "FAILED\n" + ended + "\n\n");

  // Ctrl-D on a terminal: the banner starts on a line of its own.
  support::ProcessResult typed =
      Run({"service-offering-delete", "mqcloud"}, "\x04", support::Run::Output::Terminal);
  EXPECT_EQ(typed.status, 1) << typed.out;
  EXPECT_NE(typed.out.find(question + "\r\nFAILED\r\n" + ended + "\r\n"), std::string::npos) << typed.out;
  EXPECT_TRUE(console.Requests().empty());
}

}  // namespace
