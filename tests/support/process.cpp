/*
 * Starts programs for the tests and collects their output and exit status. RunPlugin puts the
 * built program's path before the arguments and hands over to RunProgram, which forks, connects
 * the child to pipes or a pseudo-terminal, reads until the output ends and only then waits for the
 * child. The parent has to close its copies of the child's ends first, because an open copy would
 * keep the end of output from ever being reported.
 */
#include "support/process.h"

#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace support {

void MakePipe(int fds[2]) {
#if defined(__APPLE__)
  // No pipe2 on macOS: a program that another thread starts in between
  // inherits the two ends.
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
#endif
}

namespace {

// Reads every descriptor until each reports its end.
void Drain(std::vector<std::pair<int, std::string*>> sources) {
  std::vector<pollfd> fds;
  for (const auto& s : sources) fds.push_back({s.first, POLLIN, 0});
  size_t open = fds.size();
  char buf[65536];
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) break;
    for (size_t i = 0; i < fds.size(); ++i) {
      // A finished source has its descriptor set to -1, which poll skips; its slot stays so that
      // index i still matches sources[i].
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sources[i].second->append(buf, static_cast<size_t>(n));
      } else {  // end of file, or EIO once a terminal's last user has gone
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::string PluginPath() { return OFFERKEEP_BINARY_DIR "/offerkeep"; }

ProcessResult RunPlugin(const Run& run) {
  std::vector<std::string> argv{PluginPath()};
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  return RunProgram(argv, run);
}

ProcessResult RunProgram(const std::vector<std::string>& argv, const Run& run) {
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : run.env) env_strings.push_back(k + "=" + v);
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  // Taken once env_strings is complete, since growing that vector could move the strings and leave
  // these pointers dangling.
  for (auto& e : env_strings) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  const bool terminal = run.output == Run::Output::Terminal;
  // -1 marks a pipe that was not made. With Merged output err stays -1, and the child's standard
  // error then goes to out[1].
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  std::unique_ptr<Pty> pty;
  if (terminal) {
    pty = std::make_unique<Pty>();
  } else {
    MakePipe(in);
    MakePipe(out);
    if (run.output == Run::Output::Separate) MakePipe(err);
  }

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (terminal) {
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(pty->slave(), fd);
      ::close(pty->slave());
      ::close(pty->master());
    } else {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1] >= 0 ? err[1] : out[1], STDERR_FILENO);
    }
    ::execve(cargv[0], cargv.data(), cenv.data());
    ::_exit(127);
  }

  ProcessResult r;
  if (terminal) {
    pty->CloseSlave();
    if (!run.input.empty()) pty->Type(run.input);
    r.out = pty->ReadUntilClosed();
  } else {
    ::close(in[0]);
    ::close(out[1]);
    if (err[1] >= 0) ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // Closing in[1] after this write is what shows the program the end of its input, also when the
    // input is empty.
    [[maybe_unused]] ssize_t w = run.input.empty() ? 0 : ::write(in[1], run.input.data(), run.input.size());
    ::close(in[1]);
    std::vector<std::pair<int, std::string*>> sources{{out[0], &r.out}};
    if (err[0] >= 0) sources.push_back({err[0], &r.err});
    // Both pipes are read together and before waitpid: a child blocked on a full pipe would never
    // exit.
    Drain(sources);
    for (const auto& s : sources) ::close(s.first);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 3 gives 3; a death by SIGKILL (9) gives 128 + 9 = 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The trial start happens on the first call and its answer is kept for the rest of the process. If
// execve fails, the child exits with 127, so the answer is false.
bool CanStartItselfAgain() {
  // This program again, as a GoogleTest program that runs no test.
  static const bool can =
      RunProgram({"/proc/self/exe", "--gtest_list_tests", "--gtest_filter=-*"}, {}).status == 0;
  return can;
}

}  // namespace support
