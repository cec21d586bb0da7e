#include "plugin/api/service_clients.h"

#include "plugin/api/endpoints.h"
#include "plugin/errors/server_error.h"
#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
namespace json = sdk::common::json;
using sdk::common::Error;

Error parseBSSError(const ErrorResponse& response) {
  sdk::common::Result<nlohmann::json> body = json::Parse(response.ResponseText);
  if (body) {
    json::ReleaseAtExit release(*body);
    int statusCode = 0;
    std::string message;
    json::RecordDecoder decoder(*body, "ServerError");
    decoder.Int("statusCode", statusCode).Str("message", message);
    if (!decoder.error()) return errors::NewServerError(statusCode, message);
  }
  return errors::NewServerError(response.StatusCode, response.ResponseText);
}

Error parseConsoleError(const ErrorResponse& response) {
  ConsoleError decoded;
  // A body that is not JSON, or only partly of the expected kinds, leaves
  // whatever did decode.
  if (sdk::common::Result<nlohmann::json> body = json::Parse(response.ResponseText)) {
    json::ReleaseAtExit release(*body);
    json::RecordDecoder(*body, "ConsoleError")
        .Int("statusCode", decoded.StatusCode)
        .Str("message", decoded.Message);
  }
  if (decoded.StatusCode != 0) return errors::NewServerError(decoded.StatusCode, decoded.Message);
  return errors::NewServerError(response.StatusCode, response.ResponseText);
}

ServiceClients::ServiceClients(sdk::plugin::PluginContext& context) : ServiceClients(context, nullptr) {}

ServiceClients::ServiceClients(sdk::plugin::PluginContext& context,
                               std::shared_ptr<sdk::common::rest::Transport> transport)
    : context_(context), setup_(NewClientSetup(context, std::move(transport))) {}

Client ServiceClients::BSSCatalog() {
  if (!bssEndpoint_) bssEndpoint_ = BSSCatalogEndpoint(context_);
  return Client(*bssEndpoint_, parseBSSError, context_, setup_);
}

Client ServiceClients::Console() {
  if (!console_) console_ = ConsoleTarget{ConsoleEndpoint(context_) + "/rest", context_.Region().ID};
  auto addEnvID = [id = console_->RegionID](sdk::common::rest::Request& request) -> Error {
    if (!id.empty()) request.Query("env_id", id);
    return nullptr;
  };
  return Client(console_->Endpoint, parseConsoleError, context_, setup_, addEnvID);
}

Client NewBSSCatalogClient(sdk::plugin::PluginContext& context) {
  return ServiceClients(context).BSSCatalog();
}

Client NewConsoleClient(sdk::plugin::PluginContext& context) { return ServiceClients(context).Console(); }

sdk::common::rest::Client NewConsoleProbeClient(bool skipSSLValidation, sdk::plugin::PluginContext& context) {
  sdk::common::rest::Client client;
  client.HTTPClient = httpClient(skipSSLValidation, context);
  client.DefaultHeader = defaultHeader(context);
  return client;
}

}  // namespace plugin::api
