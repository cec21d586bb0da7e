#pragma once

#include "sdk/common/error.h"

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
  std::string Error() const override;
  const std::string& Op() const { return op_; }
  const std::string& Path() const { return path_; }
  int Code() const { return code_; }

 private:
  std::string op_;
  std::string path_;
  int code_;
};

common::Error NewPathError(std::string op, std::string path, int code);

// True when err is a PathError that reports missing access rights.
bool IsPermission(const common::Error& err);

// The whole content of a file. Errors are PathErrors: "open" when the file
// cannot be opened (missing, no permission), "read" when it cannot be read
// (a directory, for example).
common::Result<std::string> ReadFile(const std::string& path);

// Creates dir and every missing parent, each with the given permission bits
// (less the process's umask). An existing directory is no error.
common::Error MkdirAll(const std::string& dir, unsigned mode);

}  // namespace sdk::common::file_helpers
