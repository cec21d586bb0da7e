// The temporary folders and files of the tests, on Windows. Paths are UTF-8.
#include "support/temp_dir.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {
namespace fs = std::filesystem;

namespace {

// Going through char8_t makes the path read the bytes as UTF-8; a plain char string would be taken
// in the active code page.
fs::path U8(const std::string& path) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

std::string FromU8(const fs::path& path) {
  // The generic form separates with '/', matching what Path puts between its parts.
  const std::u8string s = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace

TempDir::TempDir(const std::string& base) {
  const fs::path parent = base.empty() ? fs::temp_directory_path() : U8(base);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        parent / ("offerkeep-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                  std::to_string(::GetTickCount64() % 100000) + "-" + std::to_string(attempt));
    std::error_code ec;
    // Yields false when the name already exists, so an earlier folder is not reused: after
    // offerkeep-test-1234-56789-0 the next try ends in -1. A missing parent fails all 100 attempts
    // and leads to the throw.
    if (fs::create_directory(candidate, ec)) {
      path_ = FromU8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code form keeps a failed removal, such as a file still open, from throwing out of
  // the destructor.
  fs::remove_all(U8(path_), ec);
}

std::string TempDir::Path(const std::string& rel) const { return path_ + "/" + rel; }

void WriteFile(const std::string& path, const std::string& contents, unsigned) {
  fs::create_directories(U8(path).parent_path());
  // Binary mode keeps "\n" from being written as "\r\n"; the mode argument is ignored.
  std::ofstream out(U8(path), std::ios::binary | std::ios::trunc);
  out << contents;
}

std::optional<std::string> ReadFile(const std::string& path) {
  // Binary here too, so the contents come back byte for byte.
  std::ifstream in(U8(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Windows keeps no permission bits.
int FileMode(const std::string&) { return -1; }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list.
  for (const auto& e : fs::directory_iterator(U8(dir), ec)) names.push_back(FromU8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// fn is not called; the caller gets this fixed text.
std::string RunUnprivileged(const std::function<std::string()>&) { return "not supported on Windows"; }

std::string RunInChild(const std::function<std::string()>&) { return "not supported on Windows"; }

}  // namespace support
