/*
 * Decides which API manages service brokers: an environment setting wins, and otherwise the /info
 * answer is fetched and decoded. The decoder runs as a callback of the request and fills a record
 * owned by the calling loop.
 */
#include "plugin/api/bss_info.h"

#include "plugin/i18n/t.h"
#include "sdk/common/env/env.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/output/output.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string_view>

namespace plugin::api {
using client::Client;
using client::ClientResult;
namespace json = sdk::common::json;

namespace {

sdk::common::Error decodeBSSInfo(const nlohmann::json& value, BSSInfo& info) {
  json::RecordDecoder decoder(value, "BSSInfo");
  // The inner decoder's error is returned to the outer one, whose error() is the function's
  // result.
  decoder.Nested("supports", [&info](const nlohmann::json& supports) {
    return json::RecordDecoder(supports, "SupportsMatrix")
        .Bool("service_broker_cli", info.Supports.ServiceBrokerCli)
        .error();
  });
  return decoder.error();
}

// A choice that is set but names neither back end is most likely a typing
// slip ("bss", "Vex"): say so, or the /info answer silently picks for the user.
void warnUnknownChoice(const std::string& choice) {
  namespace output = sdk::common::output;
  // Standard output is flushed first so that the warning appears after the text already printed.
  output::StandardOutput().Flush();
  output::Output& err = output::StandardError();
  err.Write(i18n::T("SERVICE_BROKER_ENDPOINT is '{{.Value}}', which is neither BSS nor VEX: the BSS "
                    "catalog API's /info answer chooses the service broker API.",
                    {{"Value", sdk::common::strings::Printable(choice)}}) +
            "\n");
  err.Flush();
}

}  // namespace

bool isBSSEnabled(ServiceClients& clients) {
  const std::string choice = sdk::common::env::Get("SERVICE_BROKER_ENDPOINT");
  if (choice == "BSS") return true;
  if (choice == "VEX") return false;
  // The match is exact: "bss" gets the warning and then still goes on to the request.
  if (!choice.empty()) warnUnknownChoice(choice);

  Client client = clients.BSSCatalog();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A fresh record for each attempt, so nothing half-decoded carries over.
    BSSInfo info;
    ClientResult result =
        client.Get("/info", [&info](const nlohmann::json& value) { return decodeBSSInfo(value, info); });
    // The first successful answer is final, even when it is false; only a failure leads to the
    // second attempt.
    if (result) return info.Supports.ServiceBrokerCli;
  }
  return false;
}

}  // namespace plugin::api
