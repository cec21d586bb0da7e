#include "sdk/skyloft/trace/printer.h"

#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include "sdk/platform/console.h"
#include "sdk/platform/files.h"

#include <cstdio>
#include <cstring>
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

// A line logger on one file descriptor: each call is written in one piece
// under the logger's lock and ends in a line feed. A write that fails (a
// pipe whose reader has gone, a full disk) ends the logging: for a file,
// after one warning on standard error.
class loggerImpl : public PrinterCloser {
 public:
  // `path`: the file's path, for the warning; "" for standard error.
  loggerImpl(int fd, bool owns_fd, std::string path = "")
      : fd_(fd), owns_fd_(owns_fd), terminal_(platform::IsTerminal(fd)), path_(std::move(path)) {}
  ~loggerImpl() override {
    if (owns_fd_ && fd_ >= 0) platform::Close(fd_);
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

  bool Terminal() const override { return terminal_; }

  common::Error Close() override {
    std::lock_guard lock(mu_);
    if (!owns_fd_ || fd_ < 0) return nullptr;
    const int err = platform::Close(fd_);
    fd_ = -1;
    return err == 0 ? nullptr : common::NewError("close: " + ErrnoText(err));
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
    if (fd_ == platform::kStderr) std::fflush(stdout);
    // Tracing never fails the work it traces.
    if (int err = platform::WriteAllKeepingAlive(fd_, text)) Stop(err);
  }

  void Stop(int err) {
    if (owns_fd_) platform::Close(fd_);
    fd_ = -1;
    if (path_.empty()) return;  // standard error itself failed
    std::fflush(stdout);
    const std::string warning =
        i18n::T("Tracing to '{{.Path}}' has stopped:\n{{.Error}}\n\n",
                {{"Path", path_}, {"Error", "write " + path_ + ": " + ErrnoText(err)}});
    platform::WriteAll(platform::kStderr, warning);
  }

  std::mutex mu_;
  int fd_;
  bool owns_fd_;
  bool terminal_;
  std::string path_;
};

}  // namespace

void Printer::PrintParts(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  Print(text);
}

std::shared_ptr<PrinterCloser> NewStderrLogger() {
  return std::make_shared<loggerImpl>(platform::kStderr, false);
}

std::shared_ptr<PrinterCloser> NewFileLogger(const std::string& path) {
  platform::FileError err;
  const int fd = platform::OpenTraceFile(path, err);
  if (fd >= 0) return std::make_shared<loggerImpl>(fd, true, path);
  std::string error = err.Refused == platform::FileError::Refusal::None
                          ? "open " + path + ": " + ErrnoText(err.Code)
                          : common::ErrorText(common::file_helpers::PlatformError(err, path));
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
