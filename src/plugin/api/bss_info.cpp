#include "plugin/api/bss_info.h"

#include "sdk/common/env/env.h"
#include "sdk/common/json/decode.h"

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
  decoder.Nested("supports", [&info](const nlohmann::json& supports) {
    return json::RecordDecoder(supports, "SupportsMatrix")
        .Bool("service_broker_cli", info.Supports.ServiceBrokerCli)
        .error();
  });
  return decoder.error();
}

}  // namespace

bool isBSSEnabled(ServiceClients& clients) {
  const std::string choice = sdk::common::env::Get("SERVICE_BROKER_ENDPOINT");
  if (choice == "BSS") return true;
  if (choice == "VEX") return false;

  Client client = clients.BSSCatalog();
  for (int attempt = 0; attempt < 2; ++attempt) {
    BSSInfo info;
    ClientResult result =
        client.Get("/info", [&info](const nlohmann::json& value) { return decodeBSSInfo(value, info); });
    if (result) return info.Supports.ServiceBrokerCli;
  }
  return false;
}

}  // namespace plugin::api
