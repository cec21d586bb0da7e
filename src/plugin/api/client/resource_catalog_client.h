#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "sdk/plugin/plugin_context.h"

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plugin::api::client {

// The resource catalog of the public production cloud and of staging.
inline constexpr std::string_view ProductionResourceCatalogEndpoint =
    "https://resource-catalog.skyloft.example";
inline constexpr std::string_view StagingResourceCatalogEndpoint =
    "https://resource-catalog.staging.skyloft.example";

// The catalog's error body. Text: "[<code>] <message>".
class APIError : public sdk::common::ErrorValue {
 public:
  APIError(int code, std::string message) : ErrorCode(code), ErrorMessage(std::move(message)) {}
  std::string Error() const override;

  const int ErrorCode;
  const std::string ErrorMessage;
};

// A catalog error body with code 404. Its text is that of Err.
class ResourceNotFoundError : public sdk::common::ErrorValue {
 public:
  explicit ResourceNotFoundError(std::shared_ptr<const APIError> err) : Err(std::move(err)) {}
  std::string Error() const override { return Err->Error(); }

  const std::shared_ptr<const APIError> Err;
};

// The error for a catalog answer with a non-2xx status: the catalog's error
// body when it carries a non-zero "code" (ResourceNotFoundError for 404,
// APIError otherwise, whatever the HTTP status), else "[<status>] <body>".
sdk::common::Error handleErrorResponse(int statusCode, const std::string& body);

// The base address of the resource catalog: RESOURCE_CATALOG_ENDPOINT when
// set and non-empty; the fixed address of the production or staging cloud
// by cloud name; else the API endpoint's "resource-catalog" sibling (empty
// without an API endpoint).
std::string ResourceCatalogEndpoint(sdk::plugin::PluginContext& context);

// What Send and the other calls give back. Response is always present: a
// transport failure leaves an empty response with status 0.
struct Response {
  sdk::common::rest::HTTPResponse Response;
  sdk::common::Error Err;
};

// Decodes one element of a page's "resources" into a value handed to the
// paging callback.
using ResourceDecoder = std::function<sdk::common::Result<std::any>(const nlohmann::json& element)>;

// A small HTTP client bound to the resource catalog. It sends the IAM token,
// "Accept-Language: *" and the plug-in's User-Agent with every request that
// does not set them itself, and refreshes an expired IAM token once.
class ResourceCatalogClient {
 public:
  // Builds the transport (proxy from the environment, certificate checks off
  // exactly when the context disables SSL validation, the context's time
  // limit, traced) and the default headers from the context as it is now.
  ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context);
  // The same over a given transport (tests).
  ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                        std::shared_ptr<sdk::common::rest::Transport> transport);

  // Sends the request, decoding a 2xx JSON body into result when given. A
  // 401 makes the client refresh the IAM token through the context and send
  // the request once more with the new token, which it keeps for later
  // requests; a failed refresh gives the login-expired error. A non-2xx
  // answer becomes the catalog's error (handleErrorResponse); any other
  // error is returned unchanged.
  Response Send(const sdk::common::rest::Request& request, sdk::common::rest::BodyTarget result = {});

  // One request with the method to URL(url), the body sent as JSON.
  Response Get(const std::string& url, sdk::common::rest::BodyTarget result = {});
  Response Put(const std::string& url, const nlohmann::ordered_json& body,
               sdk::common::rest::BodyTarget result = {});
  Response Patch(const std::string& url, const nlohmann::ordered_json& body,
                 sdk::common::rest::BodyTarget result = {});
  Response Post(const std::string& url, const nlohmann::ordered_json& body,
                sdk::common::rest::BodyTarget result = {});
  Response Delete(const std::string& url);

  // Walks the pages starting at the absolute address url: every element of a
  // page's "resources" is decoded with `decode` and the page's elements are
  // handed to the callback in order; a false from the callback ends the
  // walk. The walk also ends on an empty or absent "resources", on an empty
  // "next", and on the first error. "next" is resolved as a URL reference
  // against the page's own address.
  Response GetPaginated(const std::string& url, const ResourceDecoder& decode,
                        const std::function<bool(std::any&&)>& callback);

  // The absolute address of a path: the path unchanged when the client has
  // no endpoint, else the base (RESOURCE_CATALOG_ENDPOINT when set, even
  // empty, else the endpoint) followed by the cleaned path.
  std::string URL(std::string_view path) const;

 private:
  std::string endpoint_;
  sdk::plugin::PluginContext& context_;
  sdk::common::rest::Client client_;
};

std::unique_ptr<ResourceCatalogClient> NewResourceCatalogClient(std::string endpoint,
                                                                sdk::plugin::PluginContext& context);

// The reference resolved against the base address, as a browser would: an
// absolute reference replaces the base, a path or query is taken relative
// to it, and dot segments are removed.
sdk::common::Result<std::string> resolveReference(std::string_view base, std::string_view reference);

}  // namespace plugin::api::client
