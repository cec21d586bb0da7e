/*
 * Gives tests temporary directories, small file helpers and a way to run code in a forked child.
 * TempDir creates its directory on construction and removes the tree on destruction, ignoring
 * errors there. RunUnprivileged and RunInChild share one routine that brings the function's text
 * back through a pipe; they differ only in whether root is given up first.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace support {
namespace fs = std::filesystem;

TempDir::TempDir(const std::string& base) {
  const char* env = std::getenv("TMPDIR");
  // A given base wins, then a TMPDIR that is not empty, then /tmp.
  std::string parent = !base.empty() ? base : env && *env ? env : "/tmp";
  std::string tmpl = parent + "/offerkeep-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer ending in a null byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
  // Let an unprivileged child (RunUnprivileged) reach what tests put here.
  ::chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Directories a test made unreadable must be opened up before removal.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator gives a directory before entering it, so the new mode takes effect in time for
    // the descent. Links are skipped because chmod would change their target, which may lie
    // outside this tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::Path(const std::string& rel) const { return path_ + "/" + rel; }

// The mode is set by chmod after the file is closed, so the umask does not reduce it.
void WriteFile(const std::string& path, const std::string& contents, unsigned mode) {
  fs::create_directories(fs::path(path).parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  ::chmod(path.c_str(), mode);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int FileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool HasPermissionBits() { return true; }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A directory that cannot be opened gives an empty list.
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The child has its own copy of memory: what fn changes there is lost to the test, and only the
// returned text comes back.
std::string RunChild(const std::function<std::string()>& fn, bool drop) {
  int fds[2];
  if (::pipe(fds) != 0) return "child failed: pipe";
  pid_t pid = ::fork();
  if (pid < 0) return "child failed: fork";
  if (pid == 0) {
    ::close(fds[0]);
    if (drop && ::geteuid() == 0) {
      const gid_t nogroup = 65534;
      const uid_t nobody = 65534;
      // The user id goes last, since changing the groups needs the root privileges it gives up.
      if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    }
    std::string out = fn();
    ssize_t n = ::write(fds[1], out.data(), out.size());
    ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // Waiting comes after reading to the end; a child with more output than the pipe holds would
  // otherwise block forever.
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status: exit code 3 shows as 768, death by signal 9 as 9 when no core
    // is dumped.
    return "child failed: status " + std::to_string(status);
  }
  return out;
}

}  // namespace

std::string RunUnprivileged(const std::function<std::string()>& fn) { return RunChild(fn, true); }
std::string RunInChild(const std::function<std::string()>& fn) { return RunChild(fn, false); }

}  // namespace support
