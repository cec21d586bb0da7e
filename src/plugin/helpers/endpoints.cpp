#include "plugin/helpers/endpoints.h"

#include <re2/re2.h>

namespace plugin::helpers {
namespace {

// Group 1 is the optional scheme, group 2 runs greedily from the first dot to
// the end of the text, so a replacement swaps only the first host label.
const RE2& domainRegExp() {
  static const RE2 re("(^https?://)?[^\\.]+(\\..+)+");
  return re;
}

// Copies `rewrite` with every '\' doubled so RE2 treats it as literal text.
std::string LiteralRewrite(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string NormalizeEndpoint(std::string_view endpoint) {
  std::string out(endpoint);
  if (!out.empty() && out.back() == '/') out.pop_back();
  if (out.find("://") == std::string::npos) out.insert(0, "https://");
  return out;
}

std::string endpointOfSubdomain(std::string_view endpoint, std::string_view subdomain) {
  if (endpoint.empty()) return "";
  std::string out(endpoint);
  RE2::GlobalReplace(&out, domainRegExp(), "\\1" + LiteralRewrite(subdomain) + "\\2");
  return out;
}

}  // namespace plugin::helpers
