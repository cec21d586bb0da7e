/*
 * Normalises a path by keeping a stack of its segments and joining what is left, without touching
 * the file system.
 */
#include "plugin/api/clean_path.h"

#include <vector>

namespace plugin::api {

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view segment = path.substr(pos, slash - pos);
    if (segment == "..") {
      // With the stack empty there is nothing to remove: "/../a" gives "/a", and "/a/b/../c" gives
      // "/a/c".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    pos = slash + 1;
  }
  std::string out;
  for (std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  return out.empty() ? "/" : out;
}

}  // namespace plugin::api
