#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdk::common::file_helpers {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(NewPathError("open", path, errno));
  std::string bytes;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return Fail(NewPathError("read", path, code));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

PathError::PathError(std::string op, std::string path, int code)
    : op_(std::move(op)), path_(std::move(path)), code_(code) {}

std::string PathError::Error() const {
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
