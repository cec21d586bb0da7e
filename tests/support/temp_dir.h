#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace support {

// A fresh directory under the system's temporary directory (or under base),
// removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& base = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/rel
  std::string Path(const std::string& rel) const;

 private:
  std::string path_;
};

// Writes a whole file (creating missing parents) with the given permission bits.
void WriteFile(const std::string& path, const std::string& contents, unsigned mode = 0600);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
// The permission bits of a path (links followed), or -1.
int FileMode(const std::string& path);

// Whether files here have permission bits and owners (not on Windows):
// the tests of modes and of access refused to another user need them.
bool HasPermissionBits();
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& dir);

// Runs fn in a child process without the privileges of root (as the user
// nobody when the tests run as root, else as the current user), so that
// permission bits apply. Returns the text fn returned, or a text starting
// with "child failed" when the child did not finish normally.
std::string RunUnprivileged(const std::function<std::string()>& fn);
// Runs fn in a child process with the test's own privileges.
std::string RunInChild(const std::function<std::string()>& fn);

}  // namespace support
