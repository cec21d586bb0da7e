#include "plugin/api/service_clients.h"

#include "plugin/api/accept_langs.h"
#include "plugin/api/endpoints.h"
#include "plugin/errors/composed_error.h"
#include "plugin/errors/server_error.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/t.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/terminal/color.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
namespace json = sdk::common::json;
using sdk::common::Error;
namespace rest = sdk::common::rest;
namespace terminal = sdk::skyloft::terminal;
using client::Client;
using client::ErrorResponse;

namespace {

// The headers of every console and BSS catalog call but Authorization.
rest::Header runHeader(sdk::plugin::PluginContext& context) {
  rest::Header header;
  header.Set("User-Agent", client::userAgent());
  for (std::string& tag :
       acceptLangs(context.Locale(), i18n::detection::SystemLocaleDetector().DetectLocale()))
    header.Add("Accept-Language", tag);
  return header;
}

// The console address derived from an API endpoint whose host is an IP
// address names no host (10.0.0.5 gives console.0.0.5): every console call
// fails with this error, which says where the address came from and how to
// give one, instead of the transport's failure to resolve it.
Error derivedConsoleUnusable(const std::string& console, const std::string& apiEndpoint) {
  if (!hostIsIPAddress(apiEndpoint) || endpointOfSubdomain(apiEndpoint, "console") == apiEndpoint)
    return nullptr;
  auto shown = [](std::string_view address) {
    return terminal::EntityNameColor(sdk::common::strings::Printable(address));
  };
  return errors::NewComposedError(
      i18n::T("The console address {{.Endpoint}} is derived from the API endpoint {{.APIEndpoint}}, whose "
              "host is an IP address, so it names no host. Set the console address with '{{.Command}}'.",
              {{"Endpoint", shown(console)},
               {"APIEndpoint", shown(apiEndpoint)},
               {"Command", terminal::CommandColor("sk catalog console-api")}}));
}

}  // namespace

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

client::ClientSetup NewClientSetup(sdk::plugin::PluginContext& context,
                                   std::shared_ptr<rest::Transport> transport) {
  if (!transport) {
    bool skip = context.PluginConfig().GetBool("ConsoleApiSkipSSLValidation").value_or(false);
    transport = client::NewCatalogTransport(skip || context.IsSSLDisabled(), context);
  }
  return {std::move(transport), runHeader(context)};
}

Client NewClient(std::string endpoint, client::ErrorHandler onError, sdk::plugin::PluginContext& context,
                 client::ClientSetup setup, client::BeforeHandler before) {
  auto token = std::make_shared<client::Token>(
      context.UAAToken(), [&context] { return context.RefreshUAAToken(); },
      client::Token::AfterFailure::AskAgain);
  client::Service service{
      .Endpoint = std::move(endpoint), .OnError = std::move(onError), .Before = std::move(before)};
  return Client(std::move(service), std::move(setup), std::move(token));
}

Client NewClient(std::string endpoint, client::ErrorHandler onError, sdk::plugin::PluginContext& context,
                 client::BeforeHandler before) {
  return NewClient(std::move(endpoint), std::move(onError), context, NewClientSetup(context),
                   std::move(before));
}

ServiceClients::ServiceClients(sdk::plugin::PluginContext& context) : ServiceClients(context, nullptr) {}

ServiceClients::ServiceClients(sdk::plugin::PluginContext& context,
                               std::shared_ptr<rest::Transport> transport)
    : context_(context), setup_(NewClientSetup(context, std::move(transport))) {}

Client ServiceClients::BSSCatalog() {
  if (!bssEndpoint_) bssEndpoint_ = BSSCatalogEndpoint(context_);
  return NewClient(*bssEndpoint_, parseBSSError, context_, setup_);
}

Client ServiceClients::Console() {
  if (!console_) {
    ConsoleAddress address = consoleAddress(context_);
    console_ = ConsoleTarget{address.Endpoint + "/rest", context_.Region().ID, nullptr};
    if (address.Derived)
      console_->Unusable = derivedConsoleUnusable(address.Endpoint, context_.APIEndpoint());
  }
  auto addEnvID = [id = console_->RegionID, unusable = console_->Unusable](rest::Request& request) -> Error {
    if (unusable) return unusable;
    if (!id.empty()) request.Query("env_id", id);
    return nullptr;
  };
  return NewClient(console_->Endpoint, parseConsoleError, context_, setup_, addEnvID);
}

Client NewBSSCatalogClient(sdk::plugin::PluginContext& context) {
  return ServiceClients(context).BSSCatalog();
}

Client NewConsoleClient(sdk::plugin::PluginContext& context) { return ServiceClients(context).Console(); }

rest::Client NewConsoleProbeClient(bool skipSSLValidation, sdk::plugin::PluginContext& context) {
  rest::Client client;
  client.HTTPClient = client::NewCatalogTransport(skipSSLValidation, context);
  client.DefaultHeader = runHeader(context);
  // The stored token carries its own scheme word.
  if (std::string token = context.UAAToken(); !token.empty())
    client.DefaultHeader.Set("Authorization", token);
  return client;
}

}  // namespace plugin::api
