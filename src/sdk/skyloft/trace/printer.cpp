#include "sdk/skyloft/trace/printer.h"

#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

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

// A line logger on one file descriptor: each call is written in one piece
// under the logger's lock and ends in a line feed.
class loggerImpl : public PrinterCloser {
 public:
  loggerImpl(int fd, bool owns_fd) : fd_(fd), owns_fd_(owns_fd) {}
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
    // Standard output may hold a group of lines not written yet: they come
    // first, so that a reader of both streams sees them in order.
    if (fd_ == STDERR_FILENO) std::fflush(stdout);
    while (!text.empty() && fd_ >= 0) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // tracing never fails the work it traces
      text.remove_prefix(static_cast<size_t>(n));
    }
  }

  std::mutex mu_;
  int fd_;
  bool owns_fd_;
};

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
  // 0600: a trace holds request and response bodies.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // An existing file keeps its mode on open; make a regular one private
    // too (a device such as /dev/null is left alone). Where that is not
    // allowed the trace still goes to the file.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    return std::make_shared<loggerImpl>(fd, true);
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
