/*
 * Sets up the generic Client for the resource catalog and turns that service's error answers into
 * typed errors. NewResourceCatalogClient combines the service description, fixed headers and a
 * shared IAM token; Send later calls on handleErrorResponse through OnError.
 * ForkResourceCatalogClient gives another thread a client with the same token but its own
 * transport.
 */
#include "plugin/api/client/resource_catalog_client.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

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
  // The code in the body outranks the HTTP status: a 500 answer with {"code": 404, "message":
  // "gone"} gives a ResourceNotFoundError reading "[404] gone". A body that is not a JSON object
  // leaves code at 0 and falls through to the status and excerpt.
  if (code != 0) {
    auto err = std::make_shared<const APIError>(code, std::move(message));
    if (code == 404) return std::make_shared<const ResourceNotFoundError>(std::move(err));
    return err;
  }
  return NewError("[" + std::to_string(statusCode) + "] " + rest::BodyExcerpt(body));
}

Client NewResourceCatalogClient(std::string endpoint, sdk::plugin::PluginContext& context,
                                std::shared_ptr<rest::Transport> transport) {
  if (!transport) transport = NewCatalogTransport(context.IsSSLDisabled(), context);
  Service service{
      .Endpoint = std::move(endpoint),
      .OnError =
          [](const ErrorResponse& answer) {
            return handleErrorResponse(answer.StatusCode, answer.ResponseText);
          },
      .Before = nullptr,
      .Pages = &kResourceCatalogPages,
      .SendsEmptyToken = true,
  };
  ClientSetup setup{std::move(transport), {}};
  setup.Header.Set("User-Agent", userAgent());
  setup.Header.Set("Accept-Language", "*");
  // The callback holds the context by reference, so the context must outlive this token and all
  // clients sharing it, forks included.
  auto token = std::make_shared<Token>(
      context.IAMToken(), [&context] { return context.RefreshIAMToken(); }, Token::AfterFailure::Keep);
  return Client(std::move(service), std::move(setup), std::move(token));
}

Client ForkResourceCatalogClient(const Client& client, sdk::plugin::PluginContext& context) {
  return client.Fork(NewCatalogTransport(context.IsSSLDisabled(), context, true));
}

}  // namespace plugin::api::client
