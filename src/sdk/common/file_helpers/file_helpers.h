#pragma once

#include "sdk/common/error.h"
#include "sdk/platform/files.h"

#include <cstddef>
#include <string>

namespace sdk::common::file_helpers {

// True when the path's status can be read (it exists and is reachable,
// directories included); false on any failure: missing, access denied or a
// malformed name.
bool FileExists(const std::string& path);

// An operating-system error on one path, with the system's error number so
// that callers can tell its kind. Its text is "<op> <path>: <reason>".
class PathError : public ErrorValue {
 public:
  PathError(std::string op, std::string path, int code);
  // The same with a reason of its own in place of the system's text.
  PathError(std::string op, std::string path, int code, std::string reason);
  std::string Error() const override;
  const std::string& Op() const { return op_; }
  const std::string& Path() const { return path_; }
  int Code() const { return code_; }

 private:
  std::string op_;
  std::string path_;
  int code_;
  std::string reason_;
};

common::Error NewPathError(std::string op, std::string path, int code);

// True when err is a PathError that reports missing access rights.
bool IsPermission(const common::Error& err);

// True when err is a PathError that reports a missing file or directory.
bool IsNotExist(const common::Error& err);

// The most that ReadRegularFile reads: far above any settings file.
inline constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// The whole contents of a regular file, symbolic links followed. What is not
// a regular file (a pipe, a device, a socket) is refused without reading, so
// that nothing blocks or reads without end; so is a file larger than
// kMaxFileSize. Both refusals are PathErrors of the operation "read" for
// which IsRefused holds. A directory gives the system's error EISDIR.
Result<std::string> ReadRegularFile(const std::string& path);

// As ReadRegularFile, for a file that holds settings: a symbolic link that
// platform::CheckLinks does not follow is refused (IsRefused and
// IsPermission hold) before anything is read.
Result<std::string> ReadSettingsFile(const std::string& path);

// The whole contents of a file given by a user: a regular file as
// ReadRegularFile reads it, or a pipe (an anonymous one such as /dev/stdin
// or <(...), or a named one, whose writer is waited for) or a character
// device read to its end. More than kMaxFileSize is refused as by
// ReadRegularFile; a directory gives EISDIR and anything else (a block
// device) is refused.
Result<std::string> ReadFileOrStream(const std::string& path);

// True when err is a refusal of ReadRegularFile or ReadFileOrStream.
bool IsRefused(const common::Error& err);

// The PathError of a failed platform file operation on path (with the
// refusals that IsRefused tells); null for success.
common::Error PlatformError(const platform::FileError& err, const std::string& path);

// Creates dir and every missing parent, each with the given permission bits
// (less the process's umask). An existing directory is no error.
common::Error MkdirAll(const std::string& dir, unsigned mode);

}  // namespace sdk::common::file_helpers
