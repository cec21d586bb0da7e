/*
 * Works out the base addresses of two services by trying several sources in order until one is
 * non-empty, then normalises whatever was found. Nothing is cached, so each call reads the
 * environment and the context again.
 */
#include "plugin/api/endpoints.h"

#include "plugin/helpers/endpoints.h"
#include "sdk/common/env/env.h"

#include <cstdlib>

namespace plugin::api {
std::string BSSCatalogEndpoint(sdk::plugin::PluginContext& context) {
  if (std::string fromEnv = sdk::common::env::Get("BSS_CATALOG_API_ENDPOINT"); !fromEnv.empty())
    return helpers::NormalizeEndpoint(fromEnv);
  return helpers::NormalizeEndpoint(helpers::endpointOfSubdomain(context.APIEndpoint(), "provision-catalog"));
}

std::string ConsoleEndpoint(sdk::plugin::PluginContext& context) {
  std::string endpoint = sdk::common::env::Get("CONSOLE_API_ENDPOINT");
  if (endpoint.empty()) {
    // A missing setting becomes empty text, so it falls through to the next source like an empty
    // one.
    endpoint = context.PluginConfig().GetString("ConsoleApiEndpoint").value_or("");
  }
  if (endpoint.empty()) endpoint = context.ConsoleEndpoint();
  if (endpoint.empty()) endpoint = helpers::endpointOfSubdomain(context.APIEndpoint(), "console");
  return helpers::NormalizeEndpoint(endpoint);
}

}  // namespace plugin::api
