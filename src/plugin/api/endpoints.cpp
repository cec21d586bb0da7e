#include "plugin/api/endpoints.h"

#include "plugin/helpers/endpoints.h"

#include <cstdlib>

namespace plugin::api {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string BSSCatalogEndpoint(sdk::plugin::PluginContext& context) {
  if (std::string fromEnv = env("BSS_CATALOG_API_ENDPOINT"); !fromEnv.empty())
    return helpers::NormalizeEndpoint(fromEnv);
  return helpers::NormalizeEndpoint(helpers::endpointOfSubdomain(context.APIEndpoint(), "provision-catalog"));
}

std::string ConsoleEndpoint(sdk::plugin::PluginContext& context) {
  std::string endpoint = env("CONSOLE_API_ENDPOINT");
  if (endpoint.empty()) {
    auto [stored, err] = context.PluginConfig().GetString("ConsoleApiEndpoint");
    if (!err) endpoint = stored;
  }
  if (endpoint.empty()) endpoint = context.ConsoleEndpoint();
  if (endpoint.empty()) endpoint = helpers::endpointOfSubdomain(context.APIEndpoint(), "console");
  return helpers::NormalizeEndpoint(endpoint);
}

}  // namespace plugin::api
