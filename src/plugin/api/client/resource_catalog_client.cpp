#include "plugin/api/client/resource_catalog_client.h"

#include "plugin/api/clean_path.h"
#include "plugin/api/client.h"
#include "plugin/helpers/endpoints.h"
#include "plugin/i18n/t.h"
#include "sdk/common/env/env.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <vector>

namespace plugin::api::client {

using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::NewError;
using sdk::common::Result;
namespace rest = sdk::common::rest;

namespace {

// Go's rule for merging a base path and a reference path, dot segments removed.
std::string resolvePath(std::string_view base, std::string_view ref) {
  std::string full;
  if (ref.empty()) {
    full = base;
  } else if (ref.front() != '/') {
    size_t i = base.rfind('/');
    full = std::string(i == std::string_view::npos ? std::string_view() : base.substr(0, i + 1)) +
           std::string(ref);
  } else {
    full = ref;
  }
  if (full.empty()) return "";

  std::string dst = "/";
  bool first = true;
  std::string_view remaining = full;
  std::string_view elem;
  bool found = true;
  while (found) {
    size_t slash = remaining.find('/');
    found = slash != std::string_view::npos;
    elem = remaining.substr(0, slash);
    remaining = found ? remaining.substr(slash + 1) : std::string_view();
    if (elem == ".") {
      first = false;
      continue;
    }
    if (elem == "..") {
      std::string str = dst.substr(1);
      size_t index = str.rfind('/');
      dst = "/";
      if (index == std::string::npos) {
        first = true;
      } else {
        dst += str.substr(0, index);
      }
    } else {
      if (!first) dst += '/';
      dst += elem;
      first = false;
    }
  }
  if (elem == "." || elem == "..") dst += '/';
  if (dst.size() > 1 && dst[1] == '/') dst.erase(0, 1);
  return dst;
}

}  // namespace

std::string APIError::Error() const { return "[" + std::to_string(ErrorCode) + "] " + ErrorMessage; }

Error handleErrorResponse(int statusCode, const std::string& body) {
  std::int64_t code = 0;
  std::string message;
  if (Result<nlohmann::json> parsed = sdk::common::json::Parse(body); parsed && parsed->is_object()) {
    sdk::common::json::RecordDecoder(*parsed, "APIError").Int("code", code).Str("message", message);
  }
  if (code != 0) {
    auto err = std::make_shared<const APIError>(static_cast<int>(code), std::move(message));
    if (code == 404) return std::make_shared<const ResourceNotFoundError>(std::move(err));
    return err;
  }
  return NewError("[" + std::to_string(statusCode) + "] " + body);
}

std::string ResourceCatalogEndpoint(sdk::plugin::PluginContext& context) {
  if (std::string env = sdk::common::env::Get("RESOURCE_CATALOG_ENDPOINT"); !env.empty()) return env;
  const std::string cloud = context.CloudName();
  if (cloud == "skyloft") return std::string(ProductionResourceCatalogEndpoint);
  if (cloud == "staging") return std::string(StagingResourceCatalogEndpoint);
  return helpers::endpointOfSubdomain(context.APIEndpoint(), "resource-catalog");
}

ResourceCatalogClient::ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context)
    : ResourceCatalogClient(std::move(endpoint), context, httpClient(context.IsSSLDisabled(), context)) {}

ResourceCatalogClient::ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                                             std::shared_ptr<rest::Transport> transport)
    : endpoint_(std::move(endpoint)), context_(context) {
  client_.HTTPClient = std::move(transport);
  // The same product identification as the other catalog clients.
  client_.DefaultHeader.Set("User-Agent", defaultHeader(context_).Get("User-Agent"));
  client_.DefaultHeader.Set("Authorization", context_.IAMToken());
  client_.DefaultHeader.Set("Accept-Language", "*");
}

Response ResourceCatalogClient::Send(const rest::Request& request, rest::BodyTarget result) {
  rest::DoResult res = client_.Do(request, result);
  if (res.Response && res.Response->StatusCode == 401) {
    Result<std::string> token = context_.RefreshIAMToken();
    if (!token) {
      return {std::move(*res.Response),
              NewError(i18n::T("Login expired. Use 'sk login' to relogin and try again.\n"))};
    }
    client_.DefaultHeader.Set("Authorization", *token);
    res = client_.Do(request, result);
  }
  Response out{res.Response ? std::move(*res.Response) : rest::HTTPResponse{}, std::move(res.Err)};
  if (auto answer = sdk::common::As<rest::ErrorResponse>(out.Err)) {
    out.Err = handleErrorResponse(answer->StatusCode, answer->Message);
  }
  return out;
}

Response ResourceCatalogClient::Get(const std::string& url, rest::BodyTarget result) {
  return Send(rest::NewRequest("GET", URL(url)), std::move(result));
}

Response ResourceCatalogClient::Put(const std::string& url, const nlohmann::ordered_json& body,
                                    rest::BodyTarget result) {
  return Send(rest::NewRequest("PUT", URL(url)).Body(body), std::move(result));
}

Response ResourceCatalogClient::Patch(const std::string& url, const nlohmann::ordered_json& body,
                                      rest::BodyTarget result) {
  return Send(rest::NewRequest("PATCH", URL(url)).Body(body), std::move(result));
}

Response ResourceCatalogClient::Post(const std::string& url, const nlohmann::ordered_json& body,
                                     rest::BodyTarget result) {
  return Send(rest::NewRequest("POST", URL(url)).Body(body), std::move(result));
}

Response ResourceCatalogClient::Delete(const std::string& url) {
  return Send(rest::NewRequest("DELETE", URL(url)));
}

Response ResourceCatalogClient::GetPaginated(const std::string& url, const ResourceDecoder& decode,
                                             const std::function<bool(std::any&&)>& callback) {
  std::string current = url;
  while (true) {
    nlohmann::json page;
    Response res = Send(rest::NewRequest("GET", current), rest::BodyTarget(page));
    if (res.Err) return res;

    std::string next;
    std::vector<std::any> elements;
    {
      sdk::common::json::RecordDecoder d(page, "PaginatedResource");
      d.Str("next", next);
      if (const nlohmann::json* resources = sdk::common::json::Field(page, "resources");
          resources && !resources->is_null()) {
        if (!resources->is_array()) {
          return {std::move(res.Response),
                  NewError("cannot decode JSON " + sdk::common::json::KindName(*resources) +
                           " into field PaginatedResource.resources")};
        }
        elements.reserve(resources->size());
        for (const nlohmann::json& element : *resources) {
          Result<std::any> value = decode(element);
          if (!value) return {std::move(res.Response), value.error()};
          elements.push_back(std::move(*value));
        }
      }
      if (d.error()) return {std::move(res.Response), d.error()};
    }
    if (elements.empty()) return res;
    for (std::any& element : elements) {
      if (!callback(std::move(element))) return res;
    }
    if (next.empty()) return res;
    Result<std::string> resolved = resolveReference(current, next);
    if (!resolved) return {std::move(res.Response), resolved.error()};
    current = std::move(*resolved);
  }
}

std::string ResourceCatalogClient::URL(std::string_view path) const {
  if (endpoint_.empty()) return std::string(path);
  const std::string base = sdk::common::env::Lookup("RESOURCE_CATALOG_ENDPOINT").value_or(endpoint_);
  return base + cleanPath(path);
}

std::unique_ptr<ResourceCatalogClient> NewResourceCatalogClient(std::string endpoint,
                                                                sdk::plugin::PluginContext& context) {
  return std::make_unique<ResourceCatalogClient>(std::move(endpoint), context);
}

Result<std::string> resolveReference(std::string_view base, std::string_view reference) {
  Result<rest::URL> b = rest::ParseURL(base);
  if (!b) return Fail(b.error());
  Result<rest::URL> r = rest::ParseURL(reference);
  if (!r) return Fail(r.error());

  rest::URL out = *r;
  out.Fragment.clear();
  out.HasFragment = false;
  if (r->Scheme.empty()) out.Scheme = b->Scheme;
  if (!r->Scheme.empty() || r->HasAuthority) {
    out.Path = resolvePath(r->Path, "");
    return out.String();
  }
  if (r->Path.empty() && !r->ForceQuery && r->RawQuery.empty()) {
    out.RawQuery = b->RawQuery;
    out.ForceQuery = b->ForceQuery;
  }
  out.HasAuthority = b->HasAuthority;
  out.Authority = b->Authority;
  out.Host = b->Host;
  out.Path = resolvePath(b->Path, r->Path);
  return out.String();
}

}  // namespace plugin::api::client
