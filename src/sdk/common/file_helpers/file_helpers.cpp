/*
 * Turns failures of the platform layer's file operations into this package's error values, and
 * builds whole-file reading and recursive directory creation on top. The three public readers
 * share one private helper, and a failure there goes through a single translation step that picks
 * the wording. Refusals get a private subclass of the path error, so callers can tell them from
 * system errors through a predicate while the error number stays available to the other
 * predicates.
 */
#include "sdk/common/file_helpers/file_helpers.h"

#include "sdk/platform/files.h"

#include <cerrno>
#include <cstring>

namespace sdk::common::file_helpers {

bool FileExists(const std::string& path) { return platform::Exists(path); }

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
  // An empty reason counts as none given, so the text then comes from the error number.
  if (!reason_.empty()) return op_ + " " + path_ + ": " + reason_;
  std::string reason = std::strerror(code_);
  // System texts start with a capital ("No such file or directory"); error
  // texts here are lower case so that they read well after a prefix.
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && reason[1] >= 'a' && reason[1] <= 'z') {
    // The second letter must be lower case too, so a text that opens with an abbreviation such as
    // "RPC" keeps its capitals.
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
  // ENOTDIR counts as missing because looking up "a/b" gives it when "a" is a plain file, so "a/b"
  // cannot exist.
  return p && (p->Code() == ENOENT || p->Code() == ENOTDIR);
}

namespace {

bool IsSeparator(char c) { return platform::PathSeparators().find(c) != std::string_view::npos; }

// The error of a platform file operation on path, in the words of this package.
common::Error FromPlatform(const platform::FileError& err, const std::string& path) {
  using Refusal = platform::FileError::Refusal;
  switch (err.Refused) {
    case Refusal::TooLarge:
      // The size in this text is fixed; it has to change together with kMaxFileSize.
      return std::make_shared<refusedError>("read", path, err.Code, "file is larger than 64 MB");
    case Refusal::NotRegular:
      return std::make_shared<refusedError>("read", path, err.Code, "not a regular file");
    case Refusal::NotStream:
      return std::make_shared<refusedError>("read", path, err.Code,
                                            "not a regular file, a pipe or a character device");
    case Refusal::ForeignLink: {
      std::string reason = "not following the symbolic link " + err.Link + ": it belongs to uid " +
                           std::to_string(err.LinkOwner) + ", neither to this user (uid " +
                           std::to_string(err.Follower) + ") nor to the owner of ";
      reason += err.TargetOwner < 0 ? "a file it leads to (there is none)"
                                    : "the file it leads to (uid " + std::to_string(err.TargetOwner) + ")";
      // The platform's code is kept beside the custom reason, since IsPermission looks only at the
      // code.
      return std::make_shared<refusedError>(err.Op, path, err.Code, reason);
    }
    case Refusal::Locked:
      return std::make_shared<refusedError>(err.Op, path, err.Code,
                                            "another writer has held the file for 10 seconds");
    case Refusal::DeviceName:
      return std::make_shared<refusedError>(err.Op, path, err.Code, "the name of a device, not a file");
    case Refusal::None:
      break;
  }
  return NewPathError(err.Op, path, err.Code);
}

Result<std::string> Read(const std::string& path, bool streams) {
  std::string bytes;
  if (platform::FileError err = platform::ReadWhole(path, streams, kMaxFileSize, bytes))
    return Fail(FromPlatform(err, path));
  return bytes;
}

}  // namespace

common::Error PlatformError(const platform::FileError& err, const std::string& path) {
  return err ? FromPlatform(err, path) : nullptr;
}

Result<std::string> ReadRegularFile(const std::string& path) { return Read(path, false); }

Result<std::string> ReadSettingsFile(const std::string& path) {
  // The links are checked first, so a refused link returns before any content is read.
  if (platform::FileError err = platform::CheckLinks(path)) return Fail(FromPlatform(err, path));
  return Read(path, false);
}

Result<std::string> ReadFileOrStream(const std::string& path) { return Read(path, true); }

// As walks the chain of wrapped errors, so a refusal is still recognised after a caller has added
// context to it.
bool IsRefused(const common::Error& err) { return As<refusedError>(err) != nullptr; }

// Recurses towards the root until it meets an existing path or runs out of parents, then creates
// directories on the way back. Parents made before a failure are left in place.
common::Error MkdirAll(const std::string& dir, unsigned mode) {
  if (dir.empty()) return nullptr;
  if (platform::Exists(dir)) {
    if (platform::IsDirectory(dir)) return nullptr;
    // When a parent is a plain file, the recursion stops here and the error names that parent, not
    // the directory first asked for.
    return NewPathError("mkdir", dir, ENOTDIR);
  }
  // Parents first; "a/b/" and "a//b" have the parent "a".
  size_t end = dir.size();
  while (end > 1 && IsSeparator(dir[end - 1])) --end;
  // For "a/b/", end drops from 4 to 3, the search from index 2 finds the separator at 1, and the
  // parent is "a".
  size_t slash = dir.find_last_of(platform::PathSeparators(), end - 1);
  if (slash != std::string::npos) {
    size_t parent_end = slash;
    while (parent_end > 0 && IsSeparator(dir[parent_end - 1])) --parent_end;
    // For "/a" nothing is left before the separator, so there is no parent to create.
    if (parent_end > 0) {
      if (common::Error err = MkdirAll(dir.substr(0, parent_end), mode)) return err;
    }
  }
  if (platform::FileError err = platform::MakeDirectory(dir, mode)) {
    // Another process may have made it in the meantime.
    if (platform::IsDirectory(dir)) return nullptr;
    return NewPathError("mkdir", dir, err.Code);
  }
  return nullptr;
}

}  // namespace sdk::common::file_helpers
