#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sdk::common::file_helpers {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Marks the refusals of ReadRegularFile and ReadFileOrStream.
class refusedError : public PathError {
 public:
  using PathError::PathError;
};

}  // namespace

PathError::PathError(std::string op, std::string path, int code)
    : op_(std::move(op)), path_(std::move(path)), code_(code) {}

PathError::PathError(std::string op, std::string path, int code, std::string reason)
    : op_(std::move(op)), path_(std::move(path)), code_(code), reason_(std::move(reason)) {}

std::string PathError::Error() const {
  if (!reason_.empty()) return op_ + " " + path_ + ": " + reason_;
  std::string reason = std::strerror(code_);
  // System texts start with a capital ("No such file or directory"); error
  // texts here are lower case so that they read well after a prefix.
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && reason[1] >= 'a' && reason[1] <= 'z') {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return op_ + " " + path_ + ": " + reason;
}

common::Error NewPathError(std::string op, std::string path, int code) {
  return std::make_shared<PathError>(std::move(op), std::move(path), code);
}

bool IsPermission(const common::Error& err) {
  auto p = As<PathError>(err);
  return p && (p->Code() == EACCES || p->Code() == EPERM);
}

bool IsNotExist(const common::Error& err) {
  auto p = As<PathError>(err);
  return p && (p->Code() == ENOENT || p->Code() == ENOTDIR);
}

namespace {

common::Error tooLarge(const std::string& path) {
  return std::make_shared<refusedError>("read", path, EFBIG, "file is larger than 64 MB");
}

// Reads fd to its end, at most kMaxFileSize bytes, and closes it.
Result<std::string> readAll(int fd, const std::string& path, size_t expected) {
  std::string bytes;
  bytes.reserve(expected);
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return Fail(NewPathError("read", path, code));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxFileSize) {  // grew while being read, or a stream without end
      ::close(fd);
      return Fail(tooLarge(path));
    }
  }
  ::close(fd);
  return bytes;
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path) {
  // Opening a pipe without O_NONBLOCK would wait for a writer; the kind is
  // checked on the open file, so a swap after a check cannot get past it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Fail(NewPathError("open", path, errno));
  auto fail = [&](common::Error err) {
    ::close(fd);
    return Fail(std::move(err));
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(NewPathError("read", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(NewPathError("read", path, EISDIR));
  if (!S_ISREG(st.st_mode)) {
    return fail(std::make_shared<refusedError>("read", path, EINVAL, "not a regular file"));
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) return fail(tooLarge(path));
  return readAll(fd, path, static_cast<size_t>(st.st_size));
}

Result<std::string> ReadFileOrStream(const std::string& path) {
  // Without O_NONBLOCK: a named pipe is read once its writer has opened it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(NewPathError("open", path, errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    return Fail(NewPathError("read", path, code));
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    return Fail(tooLarge(path));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(NewPathError("read", path, EISDIR));
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return Fail(std::make_shared<refusedError>("read", path, EINVAL,
                                               "not a regular file, a pipe or a character device"));
  }
  return readAll(fd, path, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
}

bool IsRefused(const common::Error& err) { return As<refusedError>(err) != nullptr; }

common::Error MkdirAll(const std::string& dir, unsigned mode) {
  if (dir.empty()) return nullptr;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return nullptr;
    return NewPathError("mkdir", dir, ENOTDIR);
  }
  // Parents first; "a/b/" and "a//b" have the parent "a".
  size_t end = dir.size();
  while (end > 1 && dir[end - 1] == '/') --end;
  size_t slash = dir.rfind('/', end - 1);
  if (slash != std::string::npos) {
    size_t parent_end = slash;
    while (parent_end > 0 && dir[parent_end - 1] == '/') --parent_end;
    if (parent_end > 0) {
      if (common::Error err = MkdirAll(dir.substr(0, parent_end), mode)) return err;
    }
  }
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0) {
    int code = errno;
    // Another process may have made it in the meantime.
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return NewPathError("mkdir", dir, code);
  }
  return nullptr;
}

}  // namespace sdk::common::file_helpers
