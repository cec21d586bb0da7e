#pragma once

#include "sdk/plugin/plugin_context.h"

#include <string>
#include <string_view>

// Where the catalog services are: every rule that derives their addresses.
// A run derives each address once (ServiceClients, NewResourceCatalogRepository)
// and its clients keep it.
namespace plugin::api {

// The endpoint without one trailing "/", with "https://" put in front when
// it holds no "://" anywhere. An empty endpoint becomes "https://".
std::string NormalizeEndpoint(std::string_view endpoint);

// The address of a sibling service: the first label of the endpoint's host
// is replaced by `subdomain`; a scheme, port and path stay as they are. An
// endpoint whose host has no dot comes back unchanged, an empty one empty.
// No scheme is added (see NormalizeEndpoint).
std::string endpointOfSubdomain(std::string_view endpoint, std::string_view subdomain);

// The BSS catalog API's base address: BSS_CATALOG_API_ENDPOINT when set,
// else the "provision-catalog" sibling of the targeted API endpoint; always
// normalised. Never fails: nothing targeted gives "https://".
std::string BSSCatalogEndpoint(sdk::plugin::PluginContext& context);

// The console's base address (without "/rest"), normalised: the first
// non-empty of CONSOLE_API_ENDPOINT, the stored ConsoleApiEndpoint setting,
// the host's own console address and the "console" sibling of the targeted
// API endpoint.
std::string ConsoleEndpoint(sdk::plugin::PluginContext& context);

// ConsoleEndpoint, and whether it is the "console" sibling of the API
// endpoint rather than an address someone gave.
struct ConsoleAddress {
  std::string Endpoint;
  bool Derived = false;
};
ConsoleAddress consoleAddress(sdk::plugin::PluginContext& context);

// Whether the host of an endpoint (with or without a scheme, user part, port
// or path) is an IPv4 address in dotted form or an IPv6 address in brackets.
// Its sibling addresses name no host: 10.0.0.5 becomes console.0.0.5.
bool hostIsIPAddress(std::string_view endpoint);

// The resource catalog of the public production cloud and of staging.
inline constexpr std::string_view ProductionResourceCatalogEndpoint =
    "https://resource-catalog.skyloft.example";
inline constexpr std::string_view StagingResourceCatalogEndpoint =
    "https://resource-catalog.staging.skyloft.example";

// The base address of the resource catalog: RESOURCE_CATALOG_ENDPOINT when
// set and non-empty; the fixed address of the production or staging cloud
// by cloud name; else the API endpoint's "resource-catalog" sibling (empty
// without an API endpoint). Not normalised.
std::string ResourceCatalogEndpoint(sdk::plugin::PluginContext& context);

}  // namespace plugin::api
