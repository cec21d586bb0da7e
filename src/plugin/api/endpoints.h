#pragma once

#include "sdk/plugin/plugin_context.h"

#include <string>

namespace plugin::api {

// The BSS catalog API's base address: BSS_CATALOG_API_ENDPOINT when set,
// else the "provision-catalog" sibling of the targeted API endpoint; always
// normalised. Never fails: nothing targeted gives "https://".
std::string BSSCatalogEndpoint(sdk::plugin::PluginContext& context);

// The console's base address (without "/rest"), normalised: the first
// non-empty of CONSOLE_API_ENDPOINT, the stored ConsoleApiEndpoint setting,
// the host's own console address and the "console" sibling of the targeted
// API endpoint.
std::string ConsoleEndpoint(sdk::plugin::PluginContext& context);

}  // namespace plugin::api
