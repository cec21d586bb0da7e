// reload-from-cf run as the host runs it: the built plug-in with a temporary
// configuration home, against a loopback fake resource catalog.

#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using support::FakeServer;
using support::RecordedRequest;
using support::ScriptedResponse;

ScriptedResponse reply(int status, std::string body) {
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
ProcessResult runPlugin(const std::vector<std::string>& args, const std::vector<std::string>& env) {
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

std::vector<std::string> environment(const Home& home, const FakeServer& catalog) {
  std::vector<std::string> env{"SKYLOFT_HOME=" + home.Path(), "HOME=" + home.Path(), "LANG=en_US.UTF-8",
                               "SKYLOFT_COLOR=false", "RESOURCE_CATALOG_ENDPOINT=" + catalog.URL()};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

TEST(ReloadFromCFEndToEnd, ReadsTheEntryThenReloadsItInTheAccountOrGlobalScope) {
  struct Case {
    std::vector<std::string> args;
    std::string getQuery, postQuery;
  };
  const Case cases[] = {
      {{"reload-from-cf", "crn:v1:test:e1"}, "depth=0&include=%2A", ""},
      {{"reload-from-cf", "crn:v1:test:e1", "--global"},
       "account=global&depth=0&include=%2A",
       "account=global"},
  };
  for (const Case& c : cases) {
    FakeServer catalog;
    catalog.On(
        "GET", "/api/v1/crn:v1:test:e1",
        reply(200, R"({"id": "crn:v1:test:e1", "name": "Shown", "metadata": {"original_name": "cf-db"}})"));
    catalog.On("POST", "/reload", reply(200, "{}"));
    Home home;

    ProcessResult r = runPlugin(c.args, environment(home, catalog));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Refreshing service details...\nOK\nUpdate is successful\n");

    std::vector<RecordedRequest> requests = catalog.Requests();
    ASSERT_EQ(requests.size(), 2u) << r.out;
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Query, c.getQuery);
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Path, "/reload");
    EXPECT_EQ(requests[1].Query, c.postQuery);
    EXPECT_EQ(requests[1].Body, R"({"service_name":"cf-db","service_id":"crn:v1:test:e1"})");
    for (const RecordedRequest& req : requests) {
      EXPECT_EQ(req.Header("Authorization"), "Bearer iam-token");
      EXPECT_EQ(req.Header("Accept-Language"), "*");
    }
  }
}

TEST(ReloadFromCFEndToEnd, FailuresEndWithStatusOne) {
  FakeServer catalog;
  catalog.On("GET", "/api/v1/missing", reply(404, R"({"code": 404, "message": "entry not found"})"));
  Home home;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"reload-from-cf", "a", "b"}, "FAILED\nInvalid usage\n\n"},
      {{"reload-from-cf"}, "FAILED\nIncorrect usage. Must specify entry ID\n\n"},
      {{"reload-from-cf", "missing"}, "FAILED\n[404] entry not found\n\n"},
  };
  for (const Case& c : cases) {
    ProcessResult r = runPlugin(c.args, environment(home, catalog));
    EXPECT_EQ(r.status, 1) << c.args.size();
    EXPECT_EQ(r.out, c.out);
  }
  // Only the lookup of the unknown entry reached the catalog.
  EXPECT_EQ(catalog.Requests().size(), 1u);
}

}  // namespace
