// Path arithmetic, the same on every system but for its separators.
#include "sdk/platform/files.h"

namespace sdk::platform {

std::string DirName(const std::string& path) {
  const std::string_view separators = PathSeparators();
  const size_t slash = path.find_last_of(separators);
  if (slash == std::string::npos) return ".";
  size_t end = slash;
  while (end > 0 && separators.find(path[end - 1]) != std::string_view::npos) --end;
  return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

}  // namespace sdk::platform
