#pragma once

// Runs the built plug-in the way the host does, with a temporary
// configuration home of a logged-in public-cloud user, against a loopback
// fake resource catalog.

#include "support/fake_server.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using support::FakeServer;
using support::RecordedRequest;
using support::ScriptedResponse;

inline ScriptedResponse reply(int status, std::string body) {
  ScriptedResponse r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

struct ProcessResult {
  int status = -1;
  std::string out;
};

// Runs the plug-in with the arguments and the environment (NAME=value
// entries); standard output and standard error are captured together.
inline ProcessResult runPlugin(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const std::string binary = std::string(OFFERKEEP_BINARY_DIR) + "/offerkeep";
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  ProcessResult result;
  if (rc != 0) {
    close(pipefd[0]);
    return result;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A configuration home for a logged-in user of the public cloud.
class Home {
 public:
  Home() {
    char tmpl[] = "/tmp/offerkeep-e2e-XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::create_directories(dir_ / ".skyloft" / ".cf");
    std::ofstream(dir_ / ".skyloft" / "config.json") << R"({
  "RegionID": "arkwell:yq:r1",
  "RegionType": "public",
  "IAMToken": "Bearer iam-token",
  "IAMRefreshToken": "iam-refresh"
})";
    std::ofstream(dir_ / ".skyloft" / ".cf" / "config.json") << R"({
  "ConfigVersion": 3,
  "Target": "https://api.r1.example.test",
  "APIVersion": "2.0",
  "AccessToken": "bearer uaa-token",
  "RefreshToken": "uaa-refresh"
})";
  }
  ~Home() { fs::remove_all(dir_); }
  std::string Path() const { return dir_.string(); }

 private:
  fs::path dir_;
};

inline std::vector<std::string> environment(const Home& home, const FakeServer& catalog) {
  std::vector<std::string> env{"SKYLOFT_HOME=" + home.Path(), "HOME=" + home.Path(), "LANG=en_US.UTF-8",
                               "SKYLOFT_COLOR=false", "RESOURCE_CATALOG_ENDPOINT=" + catalog.URL()};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

}  // namespace e2e
