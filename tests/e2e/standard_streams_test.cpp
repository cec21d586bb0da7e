#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the plug-in through the shell, so that the command line can redirect
// or close its standard streams ("$0" is the plug-in).
support::ProcessResult RunShell(const std::string& script, const std::string& home,
                                std::map<std::string, std::string> env = {}) {
  env["SKYLOFT_HOME"] = home;
  return support::RunProgram({"/bin/sh", "-c", script, support::PluginPath()}, {.env = env});
}

// Runs the plug-in with standard output on a pipe whose reader has gone and
// SIGPIPE at its default action, as under `| head -c 10` once head has ended.
// Standard error goes to err_path.
support::ProcessResult RunIntoClosedPipe(const std::vector<std::string>& args, const std::string& home,
                                         const std::string& err_path) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  close(fds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::string path = support::PluginPath();
  std::string home_var = "SKYLOFT_HOME=" + home;
  std::vector<char*> argv{path.data()};
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {home_var.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[1]);
  support::ProcessResult r;
  if (spawned != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = support::ReadFile(err_path).value_or("<missing>");
  return r;
}

TEST(StandardStreams, OutputThatCannotBeWrittenFailsTheRun) {
  support::TempDir home;
  const std::string lost = "cannot write the output: No space left on device\n";
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"help service-broker-delete", 1, lost},
      {"--version", 1, lost},
      {"service-offerings", 1, lost},  // not logged in: the guard's FAILED text is lost
      // Nothing for standard output: the unknown name is told on standard error.
      {"no-such-command", 3, "No help topic for 'no-such-command'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    support::ProcessResult full = RunShell("exec \"$0\" " + c.args + " >/dev/full", home.path());
    EXPECT_EQ(full.status, c.status);
    EXPECT_EQ(full.err, c.err);
  }
}

TEST(StandardStreams, ClosedPipeIsAWriteErrorNotASignal) {
  support::TempDir home;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"help", "service-broker-delete"},
                                               std::vector<std::string>{"service-offerings"}}) {
    support::ProcessResult r = RunIntoClosedPipe(args, home.path(), home.Path("err"));
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, "cannot write the output: Broken pipe\n") << args[0];
  }
}

TEST(StandardStreams, ClosedStreamsAreTheNullDevice) {
  support::TempDir home;
  const std::string trace = home.Path("trace");
  const std::map<std::string, std::string> env{{"SKYLOFT_TRACE", trace}};
  // What the trace holds when every stream is open.
  support::ProcessResult open = RunShell("exec \"$0\" service-offerings", home.path(), env);
  ASSERT_EQ(open.status, 1);
  ASSERT_NE(open.out, "");
  const std::string expected = support::ReadFile(trace).value_or("<missing>");
  for (const char* closing : {">&-", "<&- >&- 2>&-", "<&-", "2>&-"}) {
    SCOPED_TRACE(closing);
    std::remove(trace.c_str());
    support::ProcessResult r =
        RunShell(std::string("exec \"$0\" service-offerings ") + closing, home.path(), env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(support::ReadFile(trace).value_or("<missing>"), expected);
  }
  // With standard output closed the metadata answer goes to the null device.
  support::ProcessResult meta = RunShell("exec \"$0\" SendMetadata >&-", home.path());
  EXPECT_EQ(meta.status, 0);
  EXPECT_EQ(meta.err, "");
}

}  // namespace
