// Whether the executable colours its output: decided by SKYLOFT_COLOR and
// whether standard output is a console.

#include "support/pty.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kRed[] = "\x1b[1;31m";

class ColorE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("offerkeep-color-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::vector<std::string> Env(const char* color) {
    std::vector<std::string> env{"SKYLOFT_HOME=" + home_.string(), "LANG=en_US.UTF-8"};
    if (color) env.push_back(std::string("SKYLOFT_COLOR=") + color);
    return env;
  }

  // A failing command run (its FAILED banner is red when colours are on),
  // with standard output on a pseudo-terminal.
  std::string RunOnConsole(const char* color) {
    support::Pty pty;
    std::vector<std::string> env = Env(color);
    pid_t child = fork();
    if (child == 0) {
      dup2(pty.slave(), STDOUT_FILENO);
      dup2(pty.slave(), STDERR_FILENO);
      Exec(env);
    }
    pty.CloseSlave();
    std::string screen = pty.ReadUntilClosed();
    int status = 0;
    waitpid(child, &status, 0);
    return screen;
  }

  // The same run with standard output on a pipe.
  std::string RunOnPipe(const char* color) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::vector<std::string> env = Env(color);
    pid_t child = fork();
    if (child == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      Exec(env);
    }
    close(fds[1]);
    std::string out;
    char buf[1024];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
  }

  [[noreturn]] static void Exec(const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string binary = OFFERKEEP_BINARY_DIR "/offerkeep";
    char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("service-broker"),
                    const_cast<char*>("b1"), nullptr};
    execve(binary.c_str(), argv, envp.data());
    _exit(127);
  }

  std::filesystem::path home_;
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

}  // namespace
