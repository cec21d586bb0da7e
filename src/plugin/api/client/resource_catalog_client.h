#pragma once

#include "plugin/api/client/client.h"
#include "sdk/common/error.h"
#include "sdk/common/rest/transport.h"
#include "sdk/plugin/plugin_context.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plugin::api::client {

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

// The client of the resource catalog at `endpoint` (see
// ResourceCatalogEndpoint). It sends the IAM token (an empty Authorization
// when none is stored), "Accept-Language: *" and the plug-in's User-Agent
// with every request that does not set them itself, renews an expired IAM
// token once, maps error answers by handleErrorResponse and walks the
// catalog's pages. The transport, when not given: certificate checks off
// exactly when the context disables SSL validation, the context's time
// limit, traced.
Client NewResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                                std::shared_ptr<sdk::common::rest::Transport> transport = nullptr);

// A client for another thread: `client`'s endpoint and token, so that a 401
// to requests of several of them leads to one renewal, and a transport of
// its own built from the context as it is now (traced in whole exchanges).
// Called on the thread that owns the context, before the threads start.
Client ForkResourceCatalogClient(const Client& client, sdk::plugin::PluginContext& context);

}  // namespace plugin::api::client
