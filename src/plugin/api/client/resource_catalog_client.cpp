#include "plugin/api/client/resource_catalog_client.h"

#include "plugin/api/client.h"
#include "plugin/helpers/endpoints.h"
#include "plugin/i18n/t.h"
#include "sdk/common/env/env.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace plugin::api::client {

using sdk::common::Error;
using sdk::common::NewError;
using sdk::common::Result;
namespace rest = sdk::common::rest;

std::string APIError::Error() const { return "[" + std::to_string(ErrorCode) + "] " + ErrorMessage; }

Error handleErrorResponse(int statusCode, const std::string& body) {
  std::int64_t code = 0;
  std::string message;
  if (Result<nlohmann::json> parsed = sdk::common::json::Parse(body); parsed && parsed->is_object()) {
    sdk::common::json::ReleaseAtExit release(*parsed);
    sdk::common::json::RecordDecoder(*parsed, "APIError").Int("code", code).Str("message", message);
  }
  if (code != 0) {
    auto err = std::make_shared<const APIError>(code, std::move(message));
    if (code == 404) return std::make_shared<const ResourceNotFoundError>(std::move(err));
    return err;
  }
  return NewError("[" + std::to_string(statusCode) + "] " + rest::BodyExcerpt(body));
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
    : ResourceCatalogClient(std::move(endpoint), context, std::move(transport),
                            std::make_shared<SharedToken>(
                                context.IAMToken(), [&context] { return context.RefreshIAMToken(); })) {}

ResourceCatalogClient::ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                                             std::shared_ptr<rest::Transport> transport,
                                             std::shared_ptr<SharedToken> token)
    : endpoint_(std::move(endpoint)), context_(context), token_(std::move(token)) {
  client_.HTTPClient = std::move(transport);
  client_.DefaultHeader.Set("User-Agent", userAgent());
  client_.DefaultHeader.Set("Authorization", token_->Current());
  client_.DefaultHeader.Set("Accept-Language", "*");
}

ClientResult ResourceCatalogClient::Send(rest::Request request, rest::BodyTarget result) {
  // Another client sharing the token may have renewed it since the last call.
  client_.DefaultHeader.Set("Authorization", token_->Current());
  return sendWithRefresh(
      client_, request, result, [this](const std::string& rejected) { return token_->Renew(rejected); },
      [](const ErrorResponse& answer) {
        return handleErrorResponse(answer.StatusCode, answer.ResponseText);
      });
}

std::unique_ptr<ResourceCatalogClient> ResourceCatalogClient::Fork() {
  return std::unique_ptr<ResourceCatalogClient>(new ResourceCatalogClient(
      endpoint_, context_, httpClient(context_.IsSSLDisabled(), context_, true), token_));
}

ClientResult ResourceCatalogClient::walkPages(rest::URL url, ResourceSink& sink) {
  using sdk::common::Fail;
  VisitedPages visited;
  // The walk has read no page yet, so noting the first one cannot fail.
  std::ignore = visited.Visit(url.String());
  while (true) {
    std::string next;
    size_t count = 0;
    // The elements are decoded from the parsed answer while it is there,
    // rather than from a copy of it.
    ClientResult res = Send(rest::NewRequest("GET", url), [&](const nlohmann::json& page) -> Error {
      std::vector<const nlohmann::json*> elements;
      sdk::common::json::RecordDecoder d(page, "PaginatedResource");
      d.Str("next", next);
      const nlohmann::json* resources = sdk::common::json::Field(page, "resources");
      if (!resources) return NewError("cannot decode PaginatedResource.resources: the page has no resources");
      if (!resources->is_null()) {
        if (!resources->is_array()) {
          return NewError("cannot decode JSON " + sdk::common::json::KindName(*resources) +
                          " into field PaginatedResource.resources");
        }
        elements.reserve(resources->size());
        for (const nlohmann::json& element : *resources) elements.push_back(&element);
      }
      count = elements.size();
      if (Error err = sink.Decode(elements)) return err;
      return d.error();
    });
    if (!res) return res;
    if (count == 0 || !sink.HandOut() || next.empty()) return res;
    Result<rest::URL> resolved = rest::ResolveReference(url, next);
    if (!resolved) return Fail(resolved.error());
    // The next page is asked for with the user's token, which must not go
    // to a server the catalog merely names.
    if (rest::Origin(*resolved) != rest::Origin(url)) {
      return Fail(NewError("paging stopped: the next page " + resolved->String() + " is not on " +
                           url.Scheme + "://" + url.Authority));
    }
    if (Error err = visited.Visit(resolved->String())) return Fail(std::move(err));
    url = std::move(*resolved);
  }
}

std::string ResourceCatalogClient::URL(std::string_view path) const {
  if (endpoint_.empty()) return std::string(path);
  // Set but empty counts as unset, as in ResourceCatalogEndpoint.
  std::string base = sdk::common::env::Get("RESOURCE_CATALOG_ENDPOINT");
  if (base.empty()) base = endpoint_;
  return base + rest::cleanPath(path);
}

std::unique_ptr<ResourceCatalogClient> NewResourceCatalogClient(std::string endpoint,
                                                                sdk::plugin::PluginContext& context) {
  return std::make_unique<ResourceCatalogClient>(std::move(endpoint), context);
}

}  // namespace plugin::api::client
