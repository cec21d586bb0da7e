#include "sdk/skyloft/trace/printer.h"

#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace sdk::skyloft::trace {
namespace {

std::shared_ptr<Printer>& Current() {
  static std::shared_ptr<Printer> logger = std::make_shared<NullLogger>();
  return logger;
}

// The system's error text in the usual lower-case form ("no such file or directory").
std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// on this thread instead of raising SIGPIPE, which would end the process;
// a SIGPIPE the write raised is taken before the signal is let through again.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    sigset_t pending;
    if (!was_pending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

// A line logger on one file descriptor: each call is written in one piece
// under the logger's lock and ends in a line feed. A write that fails (a
// pipe whose reader has gone, a full disk) ends the logging: for a file,
// after one warning on standard error.
class loggerImpl : public PrinterCloser {
 public:
  // `path`: the file's path, for the warning; "" for standard error.
  loggerImpl(int fd, bool owns_fd, std::string path = "")
      : fd_(fd), owns_fd_(owns_fd), path_(std::move(path)) {}
  ~loggerImpl() override {
    if (owns_fd_ && fd_ >= 0) ::close(fd_);
  }

  void Print(std::string_view text) override {
    if (!text.empty() && text.back() == '\n') {
      Write(text);
    } else {
      std::string line(text);
      line.push_back('\n');
      Write(line);
    }
  }

  void Println(std::string_view text) override {
    std::string line(text);
    line.push_back('\n');
    Write(line);
  }

  void PrintParts(std::initializer_list<std::string_view> parts) override {
    std::lock_guard lock(mu_);
    bool line_feed = true;
    for (std::string_view part : parts) {
      if (part.empty()) continue;
      WriteLocked(part);
      line_feed = part.back() != '\n';
    }
    if (line_feed) WriteLocked("\n");
  }

  common::Error Close() override {
    std::lock_guard lock(mu_);
    if (!owns_fd_ || fd_ < 0) return nullptr;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? nullptr : common::NewError("close: " + ErrnoText(errno));
  }

 private:
  void Write(std::string_view text) {
    std::lock_guard lock(mu_);
    WriteLocked(text);
  }

  void WriteLocked(std::string_view text) {
    if (fd_ < 0) return;
    // Standard output may hold a group of lines not written yet: they come
    // first, so that a reader of both streams sees them in order.
    if (fd_ == STDERR_FILENO) std::fflush(stdout);
    PipeSignalHeld held;
    while (!text.empty()) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Stop(errno);  // tracing never fails the work it traces
      if (n == 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Stop(int err) {
    if (owns_fd_) ::close(fd_);
    fd_ = -1;
    if (path_.empty()) return;  // standard error itself failed
    std::fflush(stdout);
    const std::string warning =
        i18n::T("Tracing to '{{.Path}}' has stopped:\n{{.Error}}\n\n",
                {{"Path", path_}, {"Error", "write " + path_ + ": " + ErrnoText(err)}});
    std::string_view rest = warning;
    while (!rest.empty()) {
      ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      rest.remove_prefix(static_cast<size_t>(n));
    }
  }

  std::mutex mu_;
  int fd_;
  bool owns_fd_;
  std::string path_;
};

// Whether `path` names a file through one of the process's open descriptors
// (/dev/stderr, /dev/fd/N, /proc/self/fd/N and the like), itself or
// through symbolic links: the file behind it is someone else's.
bool ReachedThroughDescriptor(std::string path) {
  namespace fs = std::filesystem;
  for (int links = 0; links < 40; ++links) {
    const std::string p = fs::path(path).lexically_normal().string();
    if (p == "/dev/stdin" || p == "/dev/stdout" || p == "/dev/stderr" || p.starts_with("/dev/fd/"))
      return true;
    if (p.starts_with("/proc/")) {
      // /proc/self/fd/N, /proc/thread-self/fd/N, /proc/<pid>/fd/N and /proc/<pid>/task/<tid>/fd/N.
      if (p.find("/fd/") != std::string::npos) return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string next(target, static_cast<size_t>(n));
    path = next.starts_with('/') ? next : (fs::path(p).parent_path() / next).string();
  }
  return true;
}

// Whether the open file is the one behind standard input, output or error.
bool IsAStandardStream(const struct stat& st) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat other {};
    if (::fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) return true;
  }
  return false;
}

}  // namespace

void Printer::PrintParts(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  Print(text);
}

std::shared_ptr<PrinterCloser> NewStderrLogger() {
  return std::make_shared<loggerImpl>(STDERR_FILENO, false);
}

std::shared_ptr<PrinterCloser> NewFileLogger(const std::string& path) {
  // 0600: a trace holds request and response bodies. Never for reading: a
  // named pipe with no reader fails to open here instead of taking this
  // process for its reader, and blocking it once full.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // A reader that is slow is waited for, as any writer of a pipe does.
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // An existing file keeps its mode on open; make a regular one that was
    // named by its own path private too. A device such as /dev/null, or a
    // file reached through another descriptor (a log that standard error
    // goes to), is left alone. Where that is not allowed the trace still
    // goes to the file.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600 &&
        !IsAStandardStream(st) && !ReachedThroughDescriptor(path))
      ::fchmod(fd, 0600);
    return std::make_shared<loggerImpl>(fd, true, path);
  }
  std::string error = "open " + path + ": " + ErrnoText(errno);
  std::shared_ptr<PrinterCloser> logger = NewStderrLogger();
  logger->Print(i18n::T("An error occurred when creating log file '{{.Path}}':\n{{.Error}}\n\n",
                        {{"Path", path}, {"Error", error}}));
  return logger;
}

std::shared_ptr<Printer> NewLogger(const std::string& setting) {
  std::string lower = common::strings::ToLower(setting);
  if (lower.empty() || lower == "false") return std::make_shared<NullLogger>();
  if (lower == "true") return NewStderrLogger();
  return NewFileLogger(setting);
}

Printer& Logger() { return *Current(); }

void SetLogger(std::shared_ptr<Printer> logger) {
  Current() = logger ? std::move(logger) : std::make_shared<NullLogger>();
}

}  // namespace sdk::skyloft::trace
