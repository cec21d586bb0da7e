#pragma once

#include "plugin/api/client.h"
#include "sdk/common/rest/client.h"
#include "sdk/plugin/plugin_context.h"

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
sdk::common::Error parseBSSError(const ErrorResponse& response);

// The console API's error body: a ServerError with its "statusCode" and
// "message" when statusCode is non-zero, else ServerError{status, body} of the
// answer.
sdk::common::Error parseConsoleError(const ErrorResponse& response);

// The client of the BSS catalog API (BSSCatalogEndpoint).
Client NewBSSCatalogClient(sdk::plugin::PluginContext& context);

// The client of the console API (ConsoleEndpoint followed by "/rest"). Every
// request carries the targeted region's ID as the query parameter env_id,
// unless that ID is empty.
Client NewConsoleClient(sdk::plugin::PluginContext& context);

// A bare REST client for probing a console address before it is stored:
// the catalog clients' transport and headers, certificates not verified
// exactly when `skipSSLValidation` is set, no error mapping, no hook and no
// token refresh.
sdk::common::rest::Client NewConsoleProbeClient(bool skipSSLValidation, sdk::plugin::PluginContext& context);

}  // namespace plugin::api
