#pragma once

// Files, as the configuration store and the trace need them. Paths are
// UTF-8; errors carry the system's error number as an errno value, so that
// callers word them alike on every system.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::platform {

// What stopped a file operation: the operation ("open", "read", "write",
// "chmod", "sync", "rename", "mkdir", "close") and an errno value. Code 0
// is success.
struct FileError {
  // ForeignLink: a symbolic link that CheckLinks does not follow. Locked:
  // another writer held the file for longer than a writer waits.
  // DeviceName: a name that the system gives to a device, not a file.
  enum class Refusal { None, NotRegular, NotStream, TooLarge, ForeignLink, Locked, DeviceName };

  std::string Op;
  int Code = 0;
  // Set when the file was refused on purpose, not failed by the system.
  Refusal Refused = Refusal::None;
  // For ForeignLink: the link, its owner, the owner of the file it leads
  // to (-1 when it leads to nothing) and the user who would follow it.
  std::string Link = {};
  long LinkOwner = -1;
  long TargetOwner = -1;
  long Follower = -1;

  explicit operator bool() const { return Code != 0; }
};

// The characters that end a directory's name in a path: "/", and on
// Windows also "\\".
std::string_view PathSeparators();
// The separator that paths made here are written with: '/', or '\\' on Windows.
char PathSeparator();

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

// Checks the symbolic links at path, one after the other, as a file that
// holds settings or a trace may be reached: a link is followed only when it
// belongs to this process's user, to the administrator, or to the owner of
// the file it leads to; any other is refused (ForeignLink, EACCES), so that a
// folder prepared by another user cannot lead a write of this user's into a
// file of a third. Windows replaces such a link rather than following it:
// nothing is refused there.
FileError CheckLinks(const std::string& path);

// Makes one directory with the permission bits (less the umask; none on
// Windows). EEXIST when something is there already.
FileError MakeDirectory(const std::string& path, unsigned mode);

// A writer's hold on a file, from LockForWriting: while it lives, every
// other ReplaceContents of the file, in this process or another, waits. It
// is the lock that a replace takes on the file it writes; a writer that
// takes it before reading the file makes its read and its replace one step.
class WriteLock {
 public:
  WriteLock() = default;
  ~WriteLock();
  WriteLock(WriteLock&& other) noexcept;
  WriteLock& operator=(WriteLock&& other) noexcept;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // False when there was nothing to hold: no file yet, not a regular file,
  // or a file system without locks.
  bool Held() const;
  void Release();

 private:
  friend FileError LockForWriting(const std::string& path, WriteLock& lock);
  friend FileError ReplaceContents(const std::string&, std::string_view, std::optional<unsigned>, WriteLock*);
  std::intptr_t handle_ = -1;
};

// Takes the writer's hold on the file at path (a symbolic link's target, as
// CheckLinks allows), waiting up to 10 seconds for another writer to let it
// go (then Locked). A missing file gives an empty hold and no error.
FileError LockForWriting(const std::string& path, WriteLock& lock);

// Replaces the file at path (a symbolic link's target, as CheckLinks
// allows) with `contents` so that a reader sees the old file or the new
// one, never a part: a new file is written beside it, flushed to disk and
// renamed over it. Without `mode` the old file's permission bits and owner
// are kept. The writer's hold on the old file is taken first (`held`, when
// it is the hold on that file, serves instead). Concurrent writers each
// write whole files; temporary files that killed writers left behind are
// removed. What cannot be renamed over (a device) is written in place.
FileError ReplaceContents(const std::string& path, std::string_view contents, std::optional<unsigned> mode,
                          WriteLock* held = nullptr);

// Opens the trace file for appending, creating it private to the user. A
// named pipe without a reader fails instead of blocking; links are followed
// as CheckLinks allows. Returns the descriptor, or -1 with the reason in
// `error`.
int OpenTraceFile(const std::string& path, FileError& error);

// Writes all of `text` to the descriptor. Returns 0 or an errno value (EIO
// when the descriptor takes nothing).
int WriteAll(int fd, std::string_view text);

// The same, except that a closed pipe is only an error (EPIPE) and does not
// end the process, as its signal otherwise would.
int WriteAllKeepingAlive(int fd, std::string_view text);

// Closes a descriptor from OpenTraceFile. Returns 0 or an errno value.
int Close(int fd);

}  // namespace sdk::platform
