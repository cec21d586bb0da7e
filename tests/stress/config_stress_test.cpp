// The configuration files under stress: writers killed at random moments,
// two writers at once, a full disk and a folder that may not be written.
// Writers are separate processes started by exec (stress_helper), never
// forks of this process.

#include "stress/pad.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string kBuild = OFFERKEEP_BINARY_DIR;
const std::string kHelper = kBuild + "/tests/stress_helper";

// A running stress_helper with its standard output on a pipe.
struct Writer {
  pid_t pid = -1;
  int out = -1;
};

Writer StartHelper(std::vector<std::string> args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  args.insert(args.begin(), kHelper);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Writer w;
  int rc = ::posix_spawn(&w.pid, kHelper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + kHelper);
  w.out = fds[0];
  return w;
}

Writer StartWriter(const std::string& path, long count) {
  return StartHelper({"write", path, std::to_string(count)});
}

// Whether the text is one whole version that the helper writes.
bool WholeVersion(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j["n"].is_number_integer() || !j["pad"].is_string()) return false;
  return j["pad"] == stress::PadFor(j["n"].get<long>());
}

std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : support::ListDir(dir))
    if (name.starts_with(".config.json.tmp-")) found.push_back(name);
  return found;
}

// A folder in memory when there is one: a kill does not care whether the
// bytes reached the disk, and the writes are many times faster there.
std::string MemoryBase() { return ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : ""; }

TEST(StressConfig, WritersKilledAtRandomNeverTearTheFileAndLeaveNoTemporaryBehind) {
  support::TempDir dir(MemoryBase());
  const std::string path = dir.Path("config.json");
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int killed_mid_write = 0;
  for (int i = 0; i < 1000; ++i) {
    Writer w = StartWriter(path, 0);
    // Kill only after a first whole write: before it there may be no file at all.
    char ready[6];
    ASSERT_EQ(::read(w.out, ready, sizeof ready), 6) << "kill " << i;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(w.pid, SIGKILL);
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    ::close(w.out);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << i << ": the writer ended by itself, status " << status;

    std::optional<std::string> now = support::ReadFile(path);
    ASSERT_TRUE(now && WholeVersion(*now)) << "kill " << i << ": " << (now ? now->size() : 0) << " bytes";
    // Each run's first write removes what the kill before it left.
    const std::vector<std::string> left = Temporaries(dir.path());
    ASSERT_LE(left.size(), 1u) << "kill " << i;
    killed_mid_write += static_cast<int>(left.size());
  }
  // The kills did land inside writes.
  EXPECT_GT(killed_mid_write, 0);

  support::ProcessResult r = support::RunProgram({kHelper, "write", path, "1"}, {});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(support::ListDir(dir.path()), std::vector<std::string>{"config.json"});
  EXPECT_TRUE(WholeVersion(*support::ReadFile(path)));
}

TEST(StressConfig, TwoWritersAtOnceAlwaysLeaveCompleteJSON) {
  support::TempDir dir(MemoryBase());
  const std::string path = dir.Path("config.json");
  ASSERT_EQ(support::RunProgram({kHelper, "write", path, "1"}, {}).status, 0);
  // 1,000 changes in all, read back while they happen.
  std::vector<Writer> writers = {StartWriter(path, 500), StartWriter(path, 500)};
  int reads = 0, running = 2;
  while (running > 0) {
    std::optional<std::string> now = support::ReadFile(path);
    ASSERT_TRUE(now && WholeVersion(*now)) << "read " << reads << ": " << (now ? now->size() : 0) << " bytes";
    ++reads;
    running = 0;
    for (Writer& w : writers) {
      if (w.pid < 0) continue;
      int status = 0;
      if (::waitpid(w.pid, &status, WNOHANG) == 0) {
        ++running;
        continue;
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed: " << status;
      ::close(w.out);
      w.pid = -1;
    }
  }
  EXPECT_GT(reads, 1);
  EXPECT_EQ(support::ListDir(dir.path()), std::vector<std::string>{"config.json"});
}

// The plug-in run the way the host runs it, in a home of its own, under
// `exec` options of the helper.
support::ProcessResult RunPluginUnder(const std::vector<std::string>& limits, const std::string& home,
                                      const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& extraEnv = {}) {
  std::vector<std::string> argv = {kHelper, "exec"};
  argv.insert(argv.end(), limits.begin(), limits.end());
  argv.push_back("--");
  argv.push_back(support::PluginPath());
  argv.insert(argv.end(), args.begin(), args.end());
  std::map<std::string, std::string> env = {{"SKYLOFT_HOME", home},
                                            {"HOME", home},
                                            {"LANG", "en_US.UTF-8"},
                                            {"SKYLOFT_COLOR", "false"},
                                            {"SKYLOFT_PLUGIN_NAMESPACE", "catalog"}};
  env.insert(extraEnv.begin(), extraEnv.end());
  return support::RunProgram(argv, {.env = env, .output = support::Run::Output::Merged});
}

// The host file of a logged-in user, as the host writes it.
const std::string kLoggedIn = R"({
  "ConsoleEndpoint": "https://console.example",
  "Region": "north",
  "RegionID": "arkwell:yp:north",
  "RegionType": "public",
  "IAMEndpoint": "https://iam.example",
  "IAMID": "",
  "IAMToken": "bearer eyJhbGciOiJub25lIn0.eyJpYW1faWQiOiJ1c2VyIn0.c2ln",
  "IAMRefreshToken": "refresh-token-of-the-user",
  "Account": {
    "GUID": "account-guid",
    "Name": "Account",
    "Owner": "owner"
  },
  "Locale": "",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 0
})";

// The host writes its file in place: truncated, then filled. A plug-in run
// that reads it in between must wait for the rest rather than take it for
// damaged and replace it with defaults (and the login with them).
TEST(StressConfig, AHostFileRewrittenInPlaceIsNeverTakenForDamaged) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  support::WriteFile(host, kLoggedIn);
  support::WriteFile(home.Path(".skyloft/.cf/config.json"), "{}");
  Writer w = StartHelper({"rewrite", host});
  char ready[6];
  ASSERT_EQ(::read(w.out, ready, sizeof ready), 6);
  int replaced = 0;
  const int runs = 100;
  for (int i = 0; i < runs; ++i) {
    struct stat before, after;
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    support::ProcessResult r = RunPluginUnder({}, home.path(), {i % 2 ? "console-api" : "SendMetadata"});
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    if (before.st_ino != after.st_ino) ++replaced;
  }
  ::kill(w.pid, SIGKILL);
  ::waitpid(w.pid, nullptr, 0);
  ::close(w.out);
  EXPECT_EQ(replaced, 0) << "of " << runs << " runs";
  EXPECT_FALSE(support::ReadFile(host + ".bak"));
}

// A home that another user prepared, with links from the places where the
// plug-in keeps settings, backups and the trace into files of root's, the
// user who runs it here: none of them is followed, and nothing is written.
TEST(StressConfig, LinksOfAnotherUserAtSettingsAndTracePathsAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another user can only be made by root";
  support::TempDir home, root;
  const std::vector<std::string> targets = {root.Path("a"), root.Path("b"), root.Path("c")};
  for (const std::string& t : targets) support::WriteFile(t, "root's own " + t, 0644);
  const std::string host = home.Path(".skyloft/config.json"), trace = home.Path("trace.log");
  support::WriteFile(home.Path(".skyloft/.cf/config.json"), "{}");
  const std::string links[] = {host, host + ".bak", trace};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(::symlink(targets[i].c_str(), links[i].c_str()), 0);
    ASSERT_EQ(::lchown(links[i].c_str(), 4242, 4242), 0);
  }
  auto refusal = [](const std::string& link) {
    return "open " + link + ": not following the symbolic link " + link +
           ": it belongs to uid 4242, neither to this user (uid 0) nor to the owner of the file it leads to (uid 0)";
  };
  support::ProcessResult r = RunPluginUnder({}, home.path(), {"console-api"}, {{"SKYLOFT_TRACE", trace}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "configuration error: " + refusal(host) + "\n");

  // With a host file of its own, the run goes on, tracing to standard error.
  ASSERT_EQ(::unlink(host.c_str()), 0);
  support::WriteFile(host, kLoggedIn);
  r = RunPluginUnder({}, home.path(), {"console-api"}, {{"SKYLOFT_TRACE", trace}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.out.starts_with("An error occurred when creating log file '" + trace + "':\n" + refusal(trace) +
                                "\n\n"))
      << r.out;
  for (const std::string& t : targets) {
    EXPECT_EQ(support::ReadFile(t), "root's own " + t);
    EXPECT_EQ(support::FileMode(t), 0644);
  }
}

const std::string kSettings = R"({
  "ConsoleApiEndpoint": "https://console.example/rest",
  "ConsoleApiSkipSSLValidation": false
})";

TEST(StressConfig, AFullDiskFailsTheChangeAndKeepsTheOldFile) {
  support::TempDir home;
  const std::string settings = home.Path(".skyloft/plugins/offerkeep/config.json");
  support::WriteFile(settings, kSettings);
  // The host's files exist, so that only the change has something to write.
  support::WriteFile(home.Path(".skyloft/config.json"), "{}");
  support::WriteFile(home.Path(".skyloft/.cf/config.json"), "{}");
  support::ProcessResult r = RunPluginUnder({"--fsize", "1"}, home.path(), {"console-api", "--unset"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "Unsetting console api endpoint...\nFAILED\nUnable to save plugin config: write " +
                       settings + ": file too large\n\n");
  EXPECT_EQ(support::ReadFile(settings), kSettings);
  EXPECT_EQ(Temporaries(home.Path(".skyloft/plugins/offerkeep")), std::vector<std::string>{});

  // The host's file is written through its repository, whose errors stop the run.
  ::unlink(home.Path(".skyloft/config.json").c_str());
  r = RunPluginUnder({"--fsize", "1"}, home.path(), {"console-api", "--unset"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "configuration error: write " + home.Path(".skyloft/config.json") + ": file too large\n");
  EXPECT_EQ(support::ListDir(home.Path(".skyloft")), (std::vector<std::string>{".cf", "plugins", "tmp"}));
  EXPECT_EQ(support::ReadFile(settings), kSettings);
}

// Root writes where the permission bits say no: the plug-in then runs as nobody.
std::vector<std::string> Unprivileged(const std::string& home) {
  if (::geteuid() != 0) return {};
  for (const auto& e : std::filesystem::recursive_directory_iterator(home))
    ::lchown(e.path().c_str(), 65534, 65534);
  ::lchown(home.c_str(), 65534, 65534);
  return {"--uid", "65534"};
}

TEST(StressConfig, AReadOnlyConfigurationFolderIsAClearError) {
  // Folders and files without write permission, as a read-only copy of a home has them.
  support::TempDir home;
  const std::string dir = home.Path(".skyloft/plugins/offerkeep");
  const std::string settings = dir + "/config.json";
  support::WriteFile(settings, kSettings, 0400);
  std::vector<std::string> user = Unprivileged(home.path());
  ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  support::ProcessResult r = RunPluginUnder(user, home.path(), {"console-api", "--unset"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "Unsetting console api endpoint...\nFAILED\nUnable to save plugin config: open " + settings +
                       ": permission denied\n\n");
  EXPECT_EQ(support::ReadFile(settings), kSettings);

  // No settings file yet, and a plug-ins folder in which none may be made.
  support::TempDir fresh;
  ASSERT_TRUE(std::filesystem::create_directories(fresh.Path(".skyloft/plugins")));
  user = Unprivileged(fresh.path());
  ASSERT_EQ(::chmod(fresh.Path(".skyloft/plugins").c_str(), 0500), 0);
  r = RunPluginUnder(user, fresh.path(), {"console-api"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("mkdir " + fresh.Path(".skyloft/plugins/offerkeep") + ": permission denied"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(support::ListDir(fresh.Path(".skyloft/plugins")), std::vector<std::string>{});
}

}  // namespace
