#pragma once

#include "plugin/api/client/client.h"
#include "plugin/api/client/send.h"
#include "sdk/common/rest/client.h"
#include "sdk/plugin/plugin_context.h"

#include <memory>
#include <optional>
#include <string>

namespace plugin::api {

// The error body of the console API.
struct ConsoleError {
  int StatusCode = 0;   // "statusCode"
  std::string Message;  // "message"
};

// The BSS catalog API's error body decoded as a ServerError ("statusCode",
// "message"; a missing key gives 0 or the empty text); a body that does not
// decode gives ServerError{status, body} of the answer.
sdk::common::Error parseBSSError(const client::ErrorResponse& response);

// The console API's error body: a ServerError with its "statusCode" and
// "message" when statusCode is non-zero, else ServerError{status, body} of the
// answer.
sdk::common::Error parseConsoleError(const client::ErrorResponse& response);

// What the clients of the console and BSS catalog APIs take from the
// context as it is now: `transport`, or when it is null the catalog
// transport with certificates not verified when the plug-in setting
// ConsoleApiSkipSSLValidation is true or the context disables SSL
// validation; the User-Agent header and one Accept-Language value per tag
// of acceptLangs.
client::ClientSetup NewClientSetup(sdk::plugin::PluginContext& context,
                                   std::shared_ptr<sdk::common::rest::Transport> transport = nullptr);

// The client of a console or BSS catalog service over `setup`, with the UAA
// token as the context has it now, renewed through the context after a 401
// answer (and asked for again at the next 401 after a failed renewal).
// `endpoint` is the base address without a trailing "/" (empty: paths are
// absolute addresses); `before` may be empty.
client::Client NewClient(std::string endpoint, client::ErrorHandler onError,
                         sdk::plugin::PluginContext& context, client::ClientSetup setup,
                         client::BeforeHandler before = nullptr);
// The same over NewClientSetup(context).
client::Client NewClient(std::string endpoint, client::ErrorHandler onError,
                         sdk::plugin::PluginContext& context, client::BeforeHandler before = nullptr);

// The clients of the two catalog services for one run. What they take from
// the context is derived once however many clients are built: the
// ClientSetup when this is made, each service's address (and the console's
// region) when first needed. Only the token is read again for each client,
// so that one refreshed by an earlier client is used.
class ServiceClients {
 public:
  explicit ServiceClients(sdk::plugin::PluginContext& context);
  // Over a given transport (tests).
  ServiceClients(sdk::plugin::PluginContext& context,
                 std::shared_ptr<sdk::common::rest::Transport> transport);

  // The client of the BSS catalog API (BSSCatalogEndpoint).
  client::Client BSSCatalog();
  // The client of the console API (ConsoleEndpoint followed by "/rest").
  // Every request carries the targeted region's ID as the query parameter
  // env_id, unless that ID is empty. When the address is the API endpoint's
  // "console" sibling and that endpoint's host is an IP address, no request
  // is sent: each call fails with an error that names the derived address
  // and the command that sets one.
  client::Client Console();

 private:
  struct ConsoleTarget {
    std::string Endpoint;
    std::string RegionID;
    // The error of every call when the address cannot work, else null.
    sdk::common::Error Unusable;
  };

  sdk::plugin::PluginContext& context_;
  client::ClientSetup setup_;
  std::optional<std::string> bssEndpoint_;
  std::optional<ConsoleTarget> console_;
};

// ServiceClients(context).BSSCatalog(), for a command that needs no other.
client::Client NewBSSCatalogClient(sdk::plugin::PluginContext& context);

// ServiceClients(context).Console(), for a command that needs no other.
client::Client NewConsoleClient(sdk::plugin::PluginContext& context);

// A bare REST client for probing a console address before it is stored:
// the catalog clients' transport and headers, certificates not verified
// exactly when `skipSSLValidation` is set, no error mapping, no hook and no
// token refresh.
sdk::common::rest::Client NewConsoleProbeClient(bool skipSSLValidation, sdk::plugin::PluginContext& context);

}  // namespace plugin::api
