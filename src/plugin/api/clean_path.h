#pragma once

#include <string>
#include <string_view>

namespace plugin::api {

// The path made absolute and cleaned lexically: "/" in front when missing,
// runs of "/" as one, "." segments removed, ".." removing the segment before
// it (never above the root), no trailing "/" except for the root itself. The
// whole text is cleaned, a query part included. An empty path gives "/".
std::string cleanPath(std::string_view path);

}  // namespace plugin::api
