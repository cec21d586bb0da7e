/*
 * Works out where configuration, plug-ins and temporary files live, all below one ".skyloft"
 * directory. ConfigDir picks the base from SKYLOFT_HOME or the user's home, and the other paths
 * are built on it with JoinPath, which also cleans them. The path work is purely textual: only '/'
 * separates elements and symbolic links are not followed. Only the temporary directory is created
 * here, and only its path is remembered.
 */
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

#include "sdk/common/env/env.h"
#include "sdk/common/file_helpers/file_helpers.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace sdk::skyloft::configuration::config_helpers {
namespace {

// True when cleaning would change nothing: no empty, "." or ".." element
// and no trailing slash (the usual case, which needs no copy).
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

// Lexical cleaning of a slash-separated path.
std::string Clean(const std::string& path) {
  if (path.empty()) return ".";
  if (IsClean(path)) return path;
  bool rooted = path[0] == '/';
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // A ".." cancels the element before it unless that is itself a kept "..". At the root it is
      // dropped, so "/a/../../b" gives "/b", while the relative "a/../../b" gives "../b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // A relative path that cancels out entirely, such as "a/..", becomes ".".
  return out.empty() ? "." : out;
}

}  // namespace

std::string JoinPath(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& p : parts) {
    // Skipping empty parts keeps an empty first part from turning the result into an absolute
    // path.
    if (p.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += p;
  }
  // No usable parts give "", not the "." that Clean would return.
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
