#include "sdk/skyloft/configuration/disk_persistor.h"

#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <vector>

namespace sdk::skyloft::configuration {
namespace fh = common::file_helpers;

namespace {

// The directory part of a path, as the path's own writer sees it: "." for a
// bare name, "/" for a file at the root.
std::string DirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  return end == 0 ? "/" : path.substr(0, end);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

common::Error WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fh::NewPathError("write", path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return nullptr;
}

// The file that a write of path really changes: path itself, or the final
// target of the symbolic links at path (which may not exist yet).
common::Result<std::string> ResolveLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return target;
      return common::Fail(fh::NewPathError("open", path, errno));
    }
    if (!S_ISLNK(st.st_mode)) return target;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) return common::Fail(fh::NewPathError("open", path, errno));
    std::string link(buf.data(), static_cast<size_t>(n));
    target = (!link.empty() && link[0] == '/') ? link : DirName(target) + "/" + link;
  }
  return common::Fail(fh::NewPathError("open", path, ELOOP));
}

// The old way, for files that cannot be replaced by a rename (devices, pipes,
// or a directory where no new file may be made): truncate and write in place.
common::Error WriteInPlace(const std::string& target, std::string_view contents, const std::string& path,
                           std::optional<unsigned> mode) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fh::NewPathError("open", path, errno);
  struct stat st;
  common::Error err;
  if (mode && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, *mode) != 0)
    err = fh::NewPathError("chmod", path, errno);
  if (!err) err = WriteAll(fd, contents, path);
  if (::close(fd) != 0 && !err) err = fh::NewPathError("close", path, errno);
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

// Writes a new file over path; without `mode` it keeps the old file's
// permission bits and owner.
common::Error WriteReplacing(const std::string& path, std::string_view contents,
                             std::optional<unsigned> mode) {
  auto resolved = ResolveLinks(path);
  if (!resolved) return resolved.error();
  const std::string& target = *resolved;

  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return fh::NewPathError("open", path, EISDIR);
    if (!S_ISREG(old.st_mode)) return WriteInPlace(target, contents, path, mode);
    // A file that may not be written keeps its contents, as it would with a
    // write in place; the rename below would otherwise get past it.
    int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) return fh::NewPathError("open", path, errno);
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
    if (exists && (code == EACCES || code == EPERM || code == EROFS))
      return WriteInPlace(target, contents, path, mode);
    return fh::NewPathError("open", path, code);
  }
  std::string tmp(name.data());
  auto fail = [&](common::Error err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  };

  if (mode) {
    if (::fchmod(fd, *mode) != 0) return fail(fh::NewPathError("chmod", path, errno));
  } else if (exists) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(fh::NewPathError("chmod", path, errno));
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
      // Only a privileged process may give the file back to its owner; the
      // contents matter more than the owner, so a refusal is not an error.
      [[maybe_unused]] int rc = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  if (common::Error err = WriteAll(fd, contents, path)) return fail(err);
  if (::fsync(fd) != 0) return fail(fh::NewPathError("sync", path, errno));
  // Renamed while still open, so that the lock covers the file until it has its final name.
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(fh::NewPathError("rename", path, errno));
  ::close(fd);  // the bytes are on disk and in place: nothing left to report
  RemoveStaleTemporaries(dir, prefix);
  return nullptr;
}

}  // namespace

common::Error WriteFileAtomic(const std::string& path, std::string_view contents) {
  return WriteReplacing(path, contents, std::nullopt);
}

common::Error WriteFileAtomic(const std::string& path, std::string_view contents, unsigned mode) {
  return WriteReplacing(path, contents, mode);
}

bool DiskPersistor::Exists() { return fh::FileExists(filePath_); }

common::Error DiskPersistor::Load(DataInterface& data) {
  common::Result<std::string> bytes = read();
  if (!bytes) {
    // Neither a file we may not read nor one we refused to read is ours to replace.
    if (fh::IsPermission(bytes.error()) || fh::IsRefused(bytes.error())) return bytes.error();
    return write(data);
  }
  common::Error err = decode(data, *bytes);
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return write(data);
}

common::Error DiskPersistor::Read(DataInterface& data) {
  common::Result<std::string> bytes = fh::ReadRegularFile(filePath_);
  if (!bytes) return bytes.error();
  common::Error err = decode(data, *bytes);
  if (!err || common::As<RecordValueError>(err) || common::As<fh::PathError>(err)) return err;
  return std::make_shared<DamagedFileError>(err->Error());
}

common::Error DiskPersistor::decode(DataInterface& data, const std::string& bytes) {
  common::Error err = data.Unmarshal(bytes);
  if (!err) return nullptr;
  if (common::As<RecordValueError>(err))
    return std::make_shared<RecordValueError>(filePath_ + ": " + err->Error());
  // The file is about to be replaced: its bytes may still hold a login.
  if (!bytes.empty()) {
    if (common::Error berr = WriteFileAtomic(filePath_ + ".bak", bytes, 0600)) return berr;
  }
  return err;
}

common::Error DiskPersistor::Save(DataInterface& data) { return write(data); }

common::Result<std::string> DiskPersistor::read() {
  if (common::Error err = fh::MkdirAll(DirName(filePath_), 0700)) return common::Fail(err);
  return fh::ReadRegularFile(filePath_);
}

common::Error DiskPersistor::write(DataInterface& data) {
  auto bytes = data.Marshal();
  if (!bytes) return bytes.error();
  return WriteFileAtomic(filePath_, *bytes);
}

std::shared_ptr<Persistor> NewDiskPersistor(std::string filePath) {
  return std::make_shared<DiskPersistor>(std::move(filePath));
}

}  // namespace sdk::skyloft::configuration
