// console-api run through the built plug-in, the way the host starts it,
// against a loopback console.
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class ConsoleAPIE2E : public ::testing::Test {
 protected:
  ConsoleAPIE2E() {
    char tmpl[] = "/tmp/offerkeep-e2e-XXXXXX";
    home = mkdtemp(tmpl);
    WriteFile(home / ".skyloft/config.json", R"({"Locale": "en_US", "ColorEnabled": "false", "Trace": ""})");
    WriteFile(home / ".skyloft/.cf/config.json",
              R"({"ConfigVersion": 3, "Target": "https://api.region1.example.test", "APIVersion": "2.0",)"
              R"( "AccessToken": "bearer e2e-token", "SSLDisabled": false})");
  }
  ~ConsoleAPIE2E() override { fs::remove_all(home); }

  fs::path PluginConfigFile() const { return home / ".skyloft/plugins/offerkeep/config.json"; }

  // Runs the plug-in with the arguments in a clean environment whose home is
  // the temporary one; standard error goes to the same capture as standard
  // output.
  Outcome Run(std::vector<std::string> args) {
    std::vector<std::string> env_text = {"SKYLOFT_HOME=" + home.string(), "HOME=" + home.string(),
                                         "PATH=/usr/bin:/bin", "LANG=C"};
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string binary = OFFERKEEP_BINARY_DIR "/offerkeep";
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    Outcome outcome;
    if (spawned != 0) {
      close(pipe_fds[0]);
      ADD_FAILURE() << "cannot start " << binary;
      return outcome;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) outcome.out.append(buffer, n);
    close(pipe_fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return outcome;
  }

  fs::path home;
};

TEST_F(ConsoleAPIE2E, SetAgainstSelfSignedConsoleNeedsSkipSSLValidation) {
  support::FakeServer::Options https;
  https.HTTPS = true;
  support::FakeServer console(https);
  console.On("GET", "/", support::Reply(200, "{}"));

  Outcome verified = Run({"console-api", console.URL()});
  EXPECT_EQ(verified.status, 1) << verified.out;
  EXPECT_NE(verified.out.find("Setting console api endpoint to " + console.URL() + "...\nFAILED\n"),
            std::string::npos)
      << verified.out;
  EXPECT_EQ(ReadFile(PluginConfigFile()).find("ConsoleApi"), std::string::npos);

  Outcome skipped = Run({"console-api", console.URL() + "/", "--skip-ssl-validation"});
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_EQ(skipped.out, "Setting console api endpoint to " + console.URL() +
                             "/...\nOK\nConsole API endpoint: " + console.URL() + "\n");
  EXPECT_EQ(ReadFile(PluginConfigFile()), "{\n  \"ConsoleApiEndpoint\": \"" + console.URL() +
                                              "\",\n  \"ConsoleApiSkipSSLValidation\": true\n}");
  support::RecordedRequest probe = console.LastRequest();
  EXPECT_EQ(probe.Method, "GET");
  EXPECT_EQ(probe.Path, "/");
  EXPECT_EQ(probe.Header("Authorization"), "bearer e2e-token");

  Outcome view = Run({"console-api"});
  EXPECT_EQ(view.status, 0);
  EXPECT_EQ(view.out, "Console API endpoint: " + console.URL() + "\n");

  Outcome unset = Run({"console-api", "https://ignored.example.test", "--unset"});
  EXPECT_EQ(unset.status, 0) << unset.out;
  EXPECT_EQ(unset.out, "Unsetting console api endpoint...\nOK\n\nNo console api endpoint set.\n");
  EXPECT_EQ(ReadFile(PluginConfigFile()), "{}");

  Outcome empty_view = Run({"console-api"});
  EXPECT_EQ(empty_view.status, 0);
  EXPECT_EQ(empty_view.out,
            "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n");
}

TEST_F(ConsoleAPIE2E, ProbeAnsweredNotFoundFailsAndStoresNothing) {
  support::FakeServer console;
  console.On("GET", "/", support::Reply(404, "no console here"));

  Outcome set = Run({"console-api", console.URL()});

  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.out,
            "Setting console api endpoint to " + console.URL() +
                "...\nFAILED\nError response from server. Status code: 404; message: no console here\n\n");
  EXPECT_EQ(ReadFile(PluginConfigFile()).find("ConsoleApi"), std::string::npos);
}

TEST_F(ConsoleAPIE2E, TwoEndpointsAreIncorrectUsage) {
  Outcome r = Run({"console-api", "a.example.test", "b.example.test"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.rfind("FAILED\nIncorrect Usage.\n", 0), 0u) << r.out;
}

}  // namespace
