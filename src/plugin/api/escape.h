#pragma once

#include <string>
#include <string_view>

namespace plugin::api {

// The name escaped for use as one URL path segment: every byte other than
// ASCII letters, digits, '-', '_', '.' and '~' as %XX (upper-case hex), a
// space as %20. So "a b+c/d" becomes "a%20b%2Bc%2Fd".
std::string escape(std::string_view name);

}  // namespace plugin::api
