#include "plugin/api/escape.h"

#include "sdk/common/rest/url.h"

namespace plugin::api {

std::string escape(std::string_view name) {
  // A name of "." or ".." would be a dot segment, which path cleaning removes
  // together with the segment before it: a delete would then reach the
  // collection instead of the named object. Escaped dots are plain text.
  if (name == "." || name == "..") return name.size() == 1 ? "%2E" : "%2E%2E";
  // The query encoder writes a space as "+" and a literal "+" as %2B, so
  // every "+" left stands for a space, which a path segment writes as %20.
  std::string out;
  for (char c : sdk::common::rest::QueryEscape(name)) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace plugin::api
