#include "sdk/platform/files.h"

#include "sdk/platform/windows/wide.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace sdk::platform {
namespace {

// The errno value closest to a system error code, so that messages read as
// they do on other systems.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

FileError Failed(std::string op, DWORD code = ::GetLastError()) { return FileError{std::move(op), ErrnoOf(code)}; }

FileError Refused(FileError::Refusal why, int code) { return FileError{"read", code, why}; }

// A handle, closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void Reset() {
    if (valid()) ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags = 0) {
  return ::CreateFileW(windows::Widen(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

DWORD WriteHandle(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr)) return ::GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string BaseName(const std::string& path) {
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The old way, for a file in a folder where no new file may be made:
// truncate and write in place.
FileError WriteInPlace(const std::string& target, std::string_view contents) {
  Handle h(::CreateFileW(windows::Widen(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return Failed("open");
  if (DWORD code = WriteHandle(h.get(), contents)) return Failed("write", code);
  return {};
}

bool LockWhole(HANDLE h) {
  OVERLAPPED at{};
  return ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

// Makes a temporary file beside the target, locked for as long as it is
// open: the lock tells a cleaner that its writer is alive. It may be
// renamed while open.
HANDLE CreateLockedTemporary(const std::string& prefix, std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t seed = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      name.push_back(kLetters[(seed >> 33) % (sizeof kLetters - 1)]);
    }
    HANDLE h = ::CreateFileW(windows::Widen(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return h;
    }
    LockWhole(h);  // a file system without locks: no cleaner can lock it either
    return h;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Removes the temporary files that killed writers left beside the file:
// the names made for `prefix` whose lock nobody holds.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
  WIN32_FIND_DATAW found;
  const std::string pattern = dir + "\\" + prefix + "*";
  HANDLE search = ::FindFirstFileW(windows::Widen(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = windows::Narrow(found.cFileName);
    if (name.size() != prefix.size() + 6 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    Handle h(OpenExisting(dir + "\\" + name, GENERIC_READ | DELETE, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!h.valid() || !LockWhole(h.get())) continue;
    FILE_DISPOSITION_INFO remove{TRUE};
    ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &remove, sizeof remove);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Renames `from` over `to`. Windows refuses to replace a file that another
// process or thread has open at that moment (a reader, another writer's
// check): such a refusal is waited out for up to two seconds.
bool MoveOver(const std::string& from, const std::string& to) {
  const std::wstring wide_from = windows::Widen(from), wide_to = windows::Widen(to);
  for (DWORD waited = 0, pause = 1;; waited += pause, pause = pause < 64 ? pause * 2 : 64) {
    if (::MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD code = ::GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || waited >= 2000) {
      ::SetLastError(code);
      return false;
    }
    ::Sleep(pause);
  }
}

// Whether the last name of the path is one that Windows gives to a device
// in every folder (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also
// with an extension or trailing spaces and dots), or the path is in the
// device namespace (\\.\).
bool NamesADevice(const std::string& path) {
  if (path.starts_with("\\\\.\\") || path.starts_with("//./")) return true;
  std::string name = BaseName(path);
  if (name.size() == 2 && name[1] == ':') return false;
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A drive letter before the name ("C:aux") still names the device.
  if (name.size() > 2 && name[1] == ':') name.erase(0, 2);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
    return true;
  if (name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")))
    return name[3] >= '1' && name[3] <= '9';
  // COM and LPT with a superscript digit (UTF-8 of U+00B9, U+00B2, U+00B3).
  if (name.size() == 5 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] == '\xC2')
    return name[4] == '\xB9' || name[4] == '\xB2' || name[4] == '\xB3';
  return false;
}

// The name of the lock that writers of a file share: the file's full path
// in capitals, hashed (FNV-1a) into a name in this session's namespace.
std::wstring WriterLockName(const std::string& path) {
  const std::wstring wide = windows::Widen(path);
  std::wstring full(32768, L'\0');
  DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(n > 0 && n < full.size() ? n : 0);
  if (full.empty()) full = wide;
  ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : full) {
    if (c == L'/') c = L'\\';
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
  }
  std::wstring name = L"Local\\offerkeep-writer-";
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(L"0123456789abcdef"[(hash >> shift) & 0xF]);
  return name;
}

}  // namespace

char PathSeparator() { return '\\'; }

std::string_view PathSeparators() { return "/\\"; }

// Windows replaces a symbolic link at a settings path instead of following it.
FileError CheckLinks(const std::string&) { return {}; }

// The hold is a named mutex rather than a lock on the file: Windows refuses
// to rename a file over one that is open, the holder's own handle included.
void WriteLock::Release() {
  if (handle_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  ::ReleaseMutex(h);
  ::CloseHandle(h);
  handle_ = -1;
}

FileError LockForWriting(const std::string& path, WriteLock& lock) {
  lock.Release();
  HANDLE h = ::CreateMutexW(nullptr, FALSE, WriterLockName(path).c_str());
  if (!h) return {};  // no hold to take: the write goes on as before
  const DWORD waited = ::WaitForSingleObject(h, 10000);
  // An abandoned hold is one whose writer ended without letting it go.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(h);
    return waited == WAIT_TIMEOUT ? FileError{"lock", EWOULDBLOCK, FileError::Refusal::Locked} : FileError{};
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(windows::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileError ReadWhole(const std::string& path, bool streams, std::size_t max, std::string& out) {
  out.clear();
  // A device is not a file, whatever folder it is named in: reading AUX or
  // COM1 would wait for the device.
  if (NamesADevice(path)) return Refused(FileError::Refusal::DeviceName, EINVAL);
  // Directories open only with backup semantics; they are refused below.
  Handle h(OpenExisting(path, GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS));
  if (!h.valid()) return Failed("open");
  const DWORD type = ::GetFileType(h.get());
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = type == FILE_TYPE_DISK;
  if (disk && !::GetFileInformationByHandle(h.get(), &info)) return Failed("read");
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return FileError{"read", EISDIR};
  const std::uint64_t size = disk ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 0;
  if (disk && size > max) return Refused(FileError::Refusal::TooLarge, EFBIG);
  if (!disk && !streams) return Refused(FileError::Refusal::NotRegular, EINVAL);
  if (!disk && type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR)
    return Refused(FileError::Refusal::NotStream, EINVAL);
  out.reserve(static_cast<size_t>(size));
  char buf[16384];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;  // the writer has finished
      out.clear();
      return Failed("read", code);
    }
    if (n == 0) break;
    out.append(buf, n);
    if (out.size() > max) {
      out.clear();
      return Refused(FileError::Refusal::TooLarge, EFBIG);
    }
  }
  return {};
}

FileError MakeDirectory(const std::string& path, unsigned) {
  if (!::CreateDirectoryW(windows::Widen(path).c_str(), nullptr)) return Failed("mkdir");
  return {};
}

FileError ReplaceContents(const std::string& path, std::string_view contents, std::optional<unsigned>,
                          WriteLock* held) {
  if (NamesADevice(path)) return FileError{"open", EINVAL, FileError::Refusal::DeviceName};
  // No other writer replaces the file between here and the rename. A mutex
  // is held again by the thread that holds it, so one held for another path
  // costs nothing but the wait.
  WriteLock own;
  if (!held || !held->Held()) {
    if (FileError err = LockForWriting(path, own)) return err;
  }
  // Windows has no permission bits to keep; the new file takes the access
  // rules that the folder gives its files, as the old one did.
  const DWORD attributes = ::GetFileAttributesW(windows::Widen(path).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileError{"open", EISDIR};
    // A read-only file keeps its contents, as it would with a write in
    // place; the rename below would otherwise get past it.
    if (attributes & FILE_ATTRIBUTE_READONLY) return FileError{"open", EACCES};
  }

  const std::string dir = DirName(path);
  const std::string prefix = "." + BaseName(path) + ".tmp-";
  std::string tmp;
  Handle h(CreateLockedTemporary(dir + "\\" + prefix, tmp));
  if (!h.valid()) {
    const DWORD code = ::GetLastError();
    // A writable file in a folder where no new file may be made.
    if (exists && (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT)) return WriteInPlace(path, contents);
    return Failed("open", code);
  }
  auto fail = [&](FileError err) {
    FILE_DISPOSITION_INFO remove{TRUE};
    ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &remove, sizeof remove);
    return err;
  };
  if (DWORD code = WriteHandle(h.get(), contents)) return fail(Failed("write", code));
  if (!::FlushFileBuffers(h.get())) return fail(Failed("sync"));
  // Renamed while still open, so that the lock covers the file until it has its final name.
  if (!MoveOver(tmp, path)) return fail(Failed("rename"));
  h.Reset();  // the bytes are on disk and in place: nothing left to report
  RemoveStaleTemporaries(dir, prefix);
  return {};
}

int OpenTraceFile(const std::string& path, FileError& error) {
  error = {};
  const int fd = ::_wopen(windows::Widen(path).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  if (fd < 0) error = FileError{"open", errno};
  return fd;
}

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const unsigned chunk = text.size() > (1u << 30) ? (1u << 30) : static_cast<unsigned>(text.size());
    const int n = ::_write(fd, text.data(), chunk);
    if (n < 0) return errno;
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Windows has no signal for a closed pipe: the write fails.
int WriteAllKeepingAlive(int fd, std::string_view text) { return WriteAll(fd, text); }

int Close(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

}  // namespace sdk::platform
