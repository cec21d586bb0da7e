#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

#include "sdk/common/env/env.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/platform/files.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace sdk::skyloft::configuration::config_helpers {
namespace {

bool IsSeparator(char c) { return platform::PathSeparators().find(c) != std::string_view::npos; }

// Whether paths have volumes (Windows: "C:" and "\\\\host\\share").
bool HasVolumes() { return platform::PathSeparator() == '\\'; }

// The length of the volume at the start of a path: a drive ("C:") or the
// host and share of a network path; 0 where there is none.
size_t VolumeLength(std::string_view path) {
  if (!HasVolumes()) return 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
    size_t host = 2;
    while (host < path.size() && !IsSeparator(path[host])) ++host;
    if (host + 1 >= path.size() || IsSeparator(path[host + 1])) return 0;
    size_t share = host + 1;
    while (share < path.size() && !IsSeparator(path[share])) ++share;
    return share;
  }
  return 0;
}

// True when cleaning would change nothing: no empty, "." or ".." element
// and no trailing slash (the usual case, which needs no copy). Only for
// slash-separated paths without volumes.
bool IsClean(std::string_view path) {
  if (path == "/") return true;
  // The leading slash is stepped over, as it would otherwise look like an empty first element.
  size_t pos = path.starts_with('/') ? 1 : 0;
  while (true) {
    size_t slash = path.find('/', pos);
    std::string_view part =
        path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    pos = slash + 1;
  }
}

// Lexical cleaning of a path, written with the system's own separator: a
// volume stays as it is (its separators made the system's), a drive
// without a separator after it ("C:x") stays relative to that drive's
// current folder.
std::string Clean(const std::string& path) {
  if (path.empty()) return ".";
  const char sep = platform::PathSeparator();
  if (!HasVolumes() && IsClean(path)) return path;
  const size_t vol = VolumeLength(path);
  std::string out = path.substr(0, vol);
  for (char& c : out) {
    if (IsSeparator(c)) c = sep;
  }
  const bool unc = vol > 2;
  const bool rooted = vol < path.size() && IsSeparator(path[vol]);
  std::vector<std::string> parts;
  size_t pos = vol;
  while (pos <= path.size()) {
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string part = path.substr(pos, end - pos);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted && !unc) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    if (end >= path.size()) break;
    pos = end + 1;
  }
  if (rooted || (unc && !parts.empty())) out += sep;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  if (out.empty() || (vol == 2 && out.size() == 2)) out += '.';
  return out;
}

}  // namespace

std::string JoinPath(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    // A bare drive names its current folder: what follows is inside that folder.
    if (!joined.empty() && !(HasVolumes() && joined.size() == 2 && VolumeLength(joined) == 2))
      joined += platform::PathSeparator();
    joined += p;
  }
  return joined.empty() ? "" : Clean(joined);
}

std::string UserHomeDir() {
  // Drive and path are joined without a separator; the next variables are tried only if both are
  // empty.
  std::string home = common::env::Get("HOMEDRIVE") + common::env::Get("HOMEPATH");
  if (home.empty()) home = common::env::Get("USERPROFILE");
  if (home.empty()) home = common::env::Get("HOME");
  return home;
}

std::string ConfigDir() {
  std::string base = common::env::Get("SKYLOFT_HOME");
  // With no base at all, the result is the relative path ".skyloft".
  return JoinPath({base.empty() ? UserHomeDir() : base, ".skyloft"});
}

std::string ConfigFilePath() { return JoinPath({ConfigDir(), "config.json"}); }
std::string PluginRepoDir() { return JoinPath({ConfigDir(), "plugins"}); }
std::string PluginDir(const std::string& plugin_name) { return JoinPath({PluginRepoDir(), plugin_name}); }
std::string CFHome() { return ConfigDir(); }
// For a base of "/h" this is "/h/.skyloft/.cf".
std::string CFConfigDir() { return JoinPath({CFHome(), ".cf"}); }
std::string CFConfigFilePath() { return JoinPath({CFConfigDir(), "config.json"}); }

std::string skyloftTmpDir() {
  std::string path = JoinPath({ConfigDir(), "tmp"});
  // Nothing can report the failure this early; commands that need the
  // directory meet the error themselves.
  [[maybe_unused]] common::Error err = common::file_helpers::MkdirAll(path, 0755);
  return path;
}

const std::string& SkyloftTmpDir() {
  // Initialized once, on the first call, even with several threads; later changes to the
  // environment do not move the directory, unlike the paths above, which are worked out on each
  // call.
  static const std::string dir = skyloftTmpDir();
  return dir;
}

}  // namespace sdk::skyloft::configuration::config_helpers
