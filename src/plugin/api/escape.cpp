#include "plugin/api/escape.h"

#include "sdk/common/rest/url.h"

namespace plugin::api {

std::string escape(std::string_view name) {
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
