#include "sdk/platform/files.h"

#include "sdk/platform/posix/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace sdk::platform {
namespace {

FileError Failed(std::string op, int code) { return FileError{std::move(op), code}; }

FileError Refused(FileError::Refusal why, int code) { return FileError{"read", code, why}; }

// Reads fd to its end, at most `max` bytes, and closes it.
FileError ReadAll(int fd, std::size_t max, std::size_t expected, std::string& out) {
  out.clear();
  out.reserve(expected);
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return Failed("read", code);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max) {  // grew while being read, or a stream without end
      ::close(fd);
      out.clear();
      return Refused(FileError::Refusal::TooLarge, EFBIG);
    }
  }
  ::close(fd);
  return {};
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// The link at `at` read, as a path: relative targets are relative to the
// link's folder. False when it cannot be read.
bool NextHop(const std::string& at, const struct stat& st, std::string& next) {
  std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
  if (n < 0) return false;
  std::string link(buf.data(), static_cast<size_t>(n));
  next = (!link.empty() && link[0] == '/') ? link : DirName(at) + "/" + link;
  return true;
}

// Whether the link (lstat'ed into st) may be followed: see CheckLinks.
FileError CheckLink(const std::string& at, const struct stat& st) {
  if (st.st_uid == ::geteuid() || st.st_uid == 0) return {};
  struct stat to;
  const bool leads = ::stat(at.c_str(), &to) == 0;
  if (leads && to.st_uid == st.st_uid) return {};
  FileError err{"open", EACCES, FileError::Refusal::ForeignLink};
  err.Link = at;
  err.LinkOwner = static_cast<long>(st.st_uid);
  err.TargetOwner = leads ? static_cast<long>(to.st_uid) : -1;
  err.Follower = static_cast<long>(::geteuid());
  return err;
}

// The file that a write of path really changes: path itself, or the final
// target of the symbolic links at path (which may not exist yet), each link
// checked as CheckLinks does.
FileError ResolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return {};
      return Failed("open", errno);
    }
    if (!S_ISLNK(st.st_mode)) return {};
    if (FileError err = CheckLink(target, st)) return err;
    if (!NextHop(target, st, target)) return Failed("open", errno);
  }
  return Failed("open", ELOOP);
}

// The old way, for files that cannot be replaced by a rename (devices, pipes,
// or a directory where no new file may be made): truncate and write in place.
FileError WriteInPlace(const std::string& target, std::string_view contents, std::optional<unsigned> mode) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Failed("open", errno);
  struct stat st;
  FileError err;
  if (mode && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, *mode) != 0)
    err = Failed("chmod", errno);
  if (!err) {
    if (int code = WriteFd(fd, contents)) err = Failed("write", code);
  }
  if (::close(fd) != 0 && !err) err = Failed("close", errno);
  return err;
}

// Whether the temporary file open at fd is still the one named path (a
// cleaner may have removed it between its creation and its lock).
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd, byName;
  return ::fstat(fd, &byFd) == 0 && ::lstat(path.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
         byFd.st_ino == byName.st_ino;
}

// Makes a temporary file beside the target, locked for as long as it is
// open: the lock tells a cleaner that its writer is alive.
int CreateLockedTemporary(std::vector<char>& name, const std::string& tmpl) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name.assign(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A file system without locks: no cleaner can lock the file either.
      if (errno != EWOULDBLOCK) return fd;
    } else if (StillNamed(fd, name.data())) {
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

// Removes the temporary files that killed writers left beside the file: the
// names that mkostemp gives for `prefix` whose lock nobody holds. A writer
// at work holds the lock on its file until the file has been renamed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    std::string path = dir + "/" + std::string(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(fd, path))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

// Whether `path` names a file through one of the process's open descriptors
// (/dev/stderr, /dev/fd/N, /proc/self/fd/N and the like), itself or
// through symbolic links: the file behind it is someone else's.
bool ReachedThroughDescriptor(std::string path) {
  namespace fs = std::filesystem;
  for (int links = 0; links < 40; ++links) {
    const std::string p = fs::path(path).lexically_normal().string();
    if (p == "/dev/stdin" || p == "/dev/stdout" || p == "/dev/stderr" || p.starts_with("/dev/fd/"))
      return true;
    if (p.starts_with("/proc/")) {
      // /proc/self/fd/N, /proc/thread-self/fd/N, /proc/<pid>/fd/N and /proc/<pid>/task/<tid>/fd/N.
      if (p.find("/fd/") != std::string::npos) return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string next(target, static_cast<size_t>(n));
    path = next.starts_with('/') ? next : (fs::path(p).parent_path() / next).string();
  }
  return true;
}

// Whether the open file is the one behind standard input, output or error.
bool IsAStandardStream(const struct stat& st) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat other {};
    if (::fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) return true;
  }
  return false;
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// on this thread instead of raising SIGPIPE, which would end the process;
// a SIGPIPE the write raised is taken before the signal is let through again.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    if (!was_pending_) posix::TakePendingSignal(SIGPIPE);
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

}  // namespace

char PathSeparator() { return '/'; }

std::string_view PathSeparators() { return "/"; }

FileError CheckLinks(const std::string& path) {
  // The walk of a write, which checks each link; what else stops it (a
  // link that cannot be read, a loop) is the open's to report.
  std::string target;
  FileError err = ResolveLinks(path, target);
  return err.Refused == FileError::Refusal::ForeignLink ? err : FileError{};
}

void WriteLock::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

FileError LockForWriting(const std::string& path, WriteLock& lock) {
  lock.Release();
  std::string target;
  if (FileError err = ResolveLinks(path, target)) return err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The lock is on the file that has the name: a writer that renamed a new
  // file over it while this one waited leaves this one holding a file that
  // no longer counts, so the new one is taken instead.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // A file that cannot be opened for reading, or is no regular file, has
    // no hold to take; the write itself tells what is wrong with it.
    int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return {};
    }
    for (int pause_us = 200;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      const int code = errno;
      if (code == EINTR) continue;
      if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
        const bool busy = code == EWOULDBLOCK;
        ::close(fd);
        // A file system without locks has no other writer to wait for.
        return busy ? FileError{"lock", EWOULDBLOCK, FileError::Refusal::Locked} : FileError{};
      }
      ::usleep(static_cast<useconds_t>(pause_us));
      pause_us = pause_us < 10000 ? pause_us * 2 : 10000;
    }
    if (StillNamed(fd, target)) {
      lock.handle_ = fd;
      return {};
    }
    ::close(fd);
  }
  return {};
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileError ReadWhole(const std::string& path, bool streams, std::size_t max, std::string& out) {
  out.clear();
  // Opening a pipe without O_NONBLOCK would wait for a writer, which only a
  // stream read wants; the kind is checked on the open file, so a swap
  // after a check cannot get past it.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (streams ? 0 : O_NONBLOCK);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return Failed("open", errno);
  auto fail = [&](FileError err) {
    ::close(fd);
    return err;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(Failed("read", errno));
  const bool regular = S_ISREG(st.st_mode);
  if (regular && static_cast<std::uint64_t>(st.st_size) > max)
    return fail(Refused(FileError::Refusal::TooLarge, EFBIG));
  if (S_ISDIR(st.st_mode)) return fail(Failed("read", EISDIR));
  if (!streams && !regular) return fail(Refused(FileError::Refusal::NotRegular, EINVAL));
  if (!regular && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
    return fail(Refused(FileError::Refusal::NotStream, EINVAL));
  return ReadAll(fd, max, regular ? static_cast<size_t>(st.st_size) : 0, out);
}

FileError MakeDirectory(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) return Failed("mkdir", errno);
  return {};
}

FileError ReplaceContents(const std::string& path, std::string_view contents, std::optional<unsigned> mode,
                          WriteLock* held) {
  std::string target;
  if (FileError err = ResolveLinks(path, target)) return err;
  // No other writer replaces the file between here and the rename.
  WriteLock own;
  if (!held || !held->Held() || !StillNamed(static_cast<int>(held->handle_), target)) {
    if (FileError err = LockForWriting(target, own)) return err;
  }

  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return Failed("open", EISDIR);
    if (!S_ISREG(old.st_mode)) return WriteInPlace(target, contents, mode);
    // A file that may not be written keeps its contents, as it would with a
    // write in place; the rename below would otherwise get past it.
    int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return Failed("open", errno);
    ::close(probe);
  }

  std::string dir = DirName(target);
  std::string prefix = "." + BaseName(target) + ".tmp-";
  std::string tmpl = dir + "/" + prefix + "XXXXXX";
  std::vector<char> name;
  int fd = CreateLockedTemporary(name, tmpl);
  if (fd < 0) {
    int code = errno;
    // A writable file in a directory where no new file may be made.
    if (exists && (code == EACCES || code == EPERM || code == EROFS)) return WriteInPlace(target, contents, mode);
    return Failed("open", code);
  }
  std::string tmp(name.data());
  auto fail = [&](FileError err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  };

  if (mode) {
    if (::fchmod(fd, *mode) != 0) return fail(Failed("chmod", errno));
  } else if (exists) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(Failed("chmod", errno));
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
      // Only a privileged process may give the file back to its owner; the
      // contents matter more than the owner, so a refusal is not an error.
      [[maybe_unused]] int rc = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  if (int code = WriteFd(fd, contents)) return fail(Failed("write", code));
  if (int code = posix::SyncToDisk(fd)) return fail(Failed("sync", code));
  // Renamed while still open, so that the lock covers the file until it has its final name.
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(Failed("rename", errno));
  ::close(fd);  // the bytes are on disk and in place: nothing left to report
  RemoveStaleTemporaries(dir, prefix);
  return {};
}

int OpenTraceFile(const std::string& path, FileError& error) {
  error = {};
  if (FileError err = CheckLinks(path)) {
    error = err;
    return -1;
  }
  // 0600: a trace holds request and response bodies. Never for reading: a
  // named pipe with no reader fails to open here instead of taking this
  // process for its reader, and blocking it once full.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Failed("open", errno);
    return -1;
  }
  // A reader that is slow is waited for, as any writer of a pipe does.
  if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // An existing file keeps its mode on open; make a regular one that was
  // named by its own path private too. A device such as /dev/null, or a
  // file reached through another descriptor (a log that standard error
  // goes to), is left alone. Where that is not allowed the trace still
  // goes to the file.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600 && !IsAStandardStream(st) &&
      !ReachedThroughDescriptor(path))
    ::fchmod(fd, 0600);
  return fd;
}

int WriteAll(int fd, std::string_view text) { return WriteFd(fd, text); }

int WriteAllKeepingAlive(int fd, std::string_view text) {
  PipeSignalHeld held;
  return WriteFd(fd, text);
}

int Close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace sdk::platform
