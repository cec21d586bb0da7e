#pragma once

// Files, as the configuration store and the trace need them. Paths are
// UTF-8; errors carry the system's error number as an errno value, so that
// callers word them alike on every system.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::platform {

// What stopped a file operation: the operation ("open", "read", "write",
// "chmod", "sync", "rename", "mkdir", "close") and an errno value. Code 0
// is success.
struct FileError {
  enum class Refusal { None, NotRegular, NotStream, TooLarge };

  std::string Op;
  int Code = 0;
  // Set when the file was refused on purpose, not failed by the system.
  Refusal Refused = Refusal::None;

  explicit operator bool() const { return Code != 0; }
};

// The characters that end a directory's name in a path: "/", and on
// Windows also "\\".
std::string_view PathSeparators();

// The directory part of a path, as the path's own writer sees it: "." for
// a bare name, the root itself for a file at the root. Repeated separators
// before the name count as one.
std::string DirName(const std::string& path);

// True when the path's status can be read (directories included).
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);

// Reads the whole file into `out`, at most `max` bytes. With `streams`
// false only a regular file is read: anything else is refused without
// reading (nothing blocks), and so is a larger file. With `streams` true a
// pipe or character device is also read to its end (a named pipe's writer
// is waited for). A directory fails with EISDIR.
FileError ReadWhole(const std::string& path, bool streams, std::size_t max, std::string& out);

// Makes one directory with the permission bits (less the umask; none on
// Windows). EEXIST when something is there already.
FileError MakeDirectory(const std::string& path, unsigned mode);

// Replaces the file at path (a symbolic link's target) with `contents` so
// that a reader sees the old file or the new one, never a part: a new file
// is written beside it, flushed to disk and renamed over it. Without `mode`
// the old file's permission bits and owner are kept. Concurrent writers
// each write whole files; temporary files that killed writers left behind
// are removed. What cannot be renamed over (a device) is written in place.
FileError ReplaceContents(const std::string& path, std::string_view contents, std::optional<unsigned> mode);

// Opens the trace file for appending, creating it private to the user. A
// named pipe without a reader fails instead of blocking. Returns the
// descriptor, or -1 with the errno value in `error`.
int OpenTraceFile(const std::string& path, int& error);

// Writes all of `text` to the descriptor. Returns 0 or an errno value (EIO
// when the descriptor takes nothing).
int WriteAll(int fd, std::string_view text);

// The same, except that a closed pipe is only an error (EPIPE) and does not
// end the process, as its signal otherwise would.
int WriteAllKeepingAlive(int fd, std::string_view text);

// Closes a descriptor from OpenTraceFile. Returns 0 or an errno value.
int Close(int fd);

}  // namespace sdk::platform
