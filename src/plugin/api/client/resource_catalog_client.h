#pragma once

#include "plugin/api/paging.h"
#include "plugin/api/send.h"
#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/url.h"
#include "sdk/plugin/plugin_context.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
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
  APIError(std::int64_t code, std::string message) : ErrorCode(code), ErrorMessage(std::move(message)) {}
  std::string Error() const override;

  const std::int64_t ErrorCode;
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

// A small HTTP client bound to the resource catalog. It sends the IAM token,
// "Accept-Language: *" and the plug-in's User-Agent with every request that
// does not set them itself, and refreshes an expired IAM token once.
class ResourceCatalogClient : public RequestVerbs<ResourceCatalogClient, nlohmann::ordered_json> {
 public:
  // Builds the transport (proxy from the environment, certificate checks off
  // exactly when the context disables SSL validation, the context's time
  // limit, traced) and the default headers from the context as it is now.
  ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context);
  // The same over a given transport (tests).
  ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                        std::shared_ptr<sdk::common::rest::Transport> transport);

  // sendWithRefresh with the IAM token refresh and handleErrorResponse.
  // The token is shared with the clients made by Fork.
  ClientResult Send(sdk::common::rest::Request request, sdk::common::rest::BodyTarget result = {});

  // A client for another thread: the same endpoint and context, a transport
  // of its own built from the context as it is now (traced in whole
  // exchanges), and this client's token, so that a 401 to requests of
  // several of them leads to one refresh. Call it on the thread that owns
  // the context, before the threads start.
  std::unique_ptr<ResourceCatalogClient> Fork();

  // Walks the pages starting at the absolute address `url` (URL is not
  // applied): every element of a page's "resources" is decoded with
  // `decode`, then the page's elements are handed to `callback` in order; a
  // false from the callback ends the walk. The walk also ends on an empty or
  // absent "resources", on an empty "next", and on the first error (an
  // element that does not decode gives the decoder's error). "next" is
  // resolved as a URL reference against the page's own address.
  template <typename T>
  ClientResult GetPaginated(sdk::common::rest::URL url, const ResourceDecoder<T>& decode,
                            const ResourceCallback<T>& callback) {
    TypedResourceSink<T> sink(decode, callback);
    return walkPages(std::move(url), sink);
  }

  // The absolute address of a path: the path unchanged when the client has
  // no endpoint, else the base (RESOURCE_CATALOG_ENDPOINT when set and not
  // empty, else the endpoint) followed by the cleaned path.
  std::string URL(std::string_view path) const;

 private:
  ClientResult walkPages(sdk::common::rest::URL url, ResourceSink& sink);

  ResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                        std::shared_ptr<sdk::common::rest::Transport> transport,
                        std::shared_ptr<SharedToken> token);

  std::string endpoint_;
  sdk::plugin::PluginContext& context_;
  sdk::common::rest::Client client_;
  std::shared_ptr<SharedToken> token_;
};

std::unique_ptr<ResourceCatalogClient> NewResourceCatalogClient(std::string endpoint,
                                                                sdk::plugin::PluginContext& context);

}  // namespace plugin::api::client
