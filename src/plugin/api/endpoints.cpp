#include "plugin/api/endpoints.h"

#include "sdk/common/env/env.h"

#include <algorithm>
#include <optional>

namespace plugin::api {
namespace {

struct DomainMatch {
  size_t begin;
  size_t scheme_end;  // the optional "http://" or "https://" runs from begin to here
  size_t dot;         // the dot that ends the first label
  size_t end;
};

// The leftmost match from `from` on of: an optional "http://" or "https://"
// at the start of the text, one or more bytes that are not a dot, then a dot
// and at least one more byte, running to the end of the line. A line feed
// counts as a label byte but ends what follows the dot.
std::optional<DomainMatch> findDomain(std::string_view text, size_t from) {
  size_t begin = from;
  while (true) {
    while (begin < text.size() && text[begin] == '.') ++begin;
    if (begin == text.size()) return std::nullopt;
    const size_t dot = text.find('.', begin);
    if (dot == std::string_view::npos) return std::nullopt;
    const size_t end = std::min(text.find('\n', dot), text.size());
    if (end - dot >= 2) {
      size_t scheme_end = begin;
      if (begin == 0) {
        for (std::string_view scheme : {"https://", "http://"}) {
          // The scheme is taken only where a label byte follows it.
          if (text.starts_with(scheme) && scheme.size() < dot) {
            scheme_end = scheme.size();
            break;
          }
        }
      }
      return DomainMatch{begin, scheme_end, dot, end};
    }
    begin = dot + 1;
  }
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
  // Every match becomes its scheme, the subdomain and what follows the first
  // label: as that runs to the end of the line, the first host label is what
  // gets replaced, and a port or path behind the host stays.
  std::string out;
  size_t copied = 0;
  for (std::optional<DomainMatch> m = findDomain(endpoint, 0); m; m = findDomain(endpoint, copied)) {
    out.append(endpoint.substr(copied, m->begin - copied));
    out.append(endpoint.substr(m->begin, m->scheme_end - m->begin));
    out.append(subdomain);
    out.append(endpoint.substr(m->dot, m->end - m->dot));
    copied = m->end;
  }
  out.append(endpoint.substr(copied));
  return out;
}

std::string BSSCatalogEndpoint(sdk::plugin::PluginContext& context) {
  if (std::string fromEnv = sdk::common::env::Get("BSS_CATALOG_API_ENDPOINT"); !fromEnv.empty())
    return NormalizeEndpoint(fromEnv);
  return NormalizeEndpoint(endpointOfSubdomain(context.APIEndpoint(), "provision-catalog"));
}

std::string ConsoleEndpoint(sdk::plugin::PluginContext& context) { return consoleAddress(context).Endpoint; }

ConsoleAddress consoleAddress(sdk::plugin::PluginContext& context) {
  std::string endpoint = sdk::common::env::Get("CONSOLE_API_ENDPOINT");
  if (endpoint.empty()) {
    endpoint = context.PluginConfig().GetString("ConsoleApiEndpoint").value_or("");
  }
  if (endpoint.empty()) endpoint = context.ConsoleEndpoint();
  if (!endpoint.empty()) return {NormalizeEndpoint(endpoint), false};
  return {NormalizeEndpoint(endpointOfSubdomain(context.APIEndpoint(), "console")), true};
}

bool hostIsIPAddress(std::string_view endpoint) {
  std::string_view host = endpoint;
  if (size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (size_t user = host.rfind('@'); user != std::string_view::npos) host.remove_prefix(user + 1);
  if (host.starts_with('[')) return host.find(']') != std::string_view::npos;
  host = host.substr(0, host.find(':'));
  // Four decimal numbers of at most three digits, each below 256.
  int parts = 0;
  for (size_t begin = 0;; ++parts) {
    const size_t end = std::min(host.find('.', begin), host.size());
    const std::string_view part = host.substr(begin, end - begin);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(part)) > 255)
      return false;
    if (end == host.size()) return parts == 3;
    begin = end + 1;
  }
}

std::string ResourceCatalogEndpoint(sdk::plugin::PluginContext& context) {
  if (std::string env = sdk::common::env::Get("RESOURCE_CATALOG_ENDPOINT"); !env.empty()) return env;
  const std::string cloud = context.CloudName();
  if (cloud == "skyloft") return std::string(ProductionResourceCatalogEndpoint);
  if (cloud == "staging") return std::string(StagingResourceCatalogEndpoint);
  return endpointOfSubdomain(context.APIEndpoint(), "resource-catalog");
}

}  // namespace plugin::api
