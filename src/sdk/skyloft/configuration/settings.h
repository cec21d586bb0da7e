#pragma once

#include <string_view>

namespace sdk::skyloft::configuration {

// Built-in locations of the production services that the configuration
// files name by default.

// The plug-in repository entered as "Skyloft" in a new host configuration file.
inline constexpr std::string_view kProductionPluginRepoURL = "https://plugins.skyloft.example";

// The CLI information service used while the host file names none.
inline constexpr std::string_view kProductionCLIInfoEndpoint = "https://cli.skyloft.example/info";

// The plug-in repository entered as "CF-Community" in a new Cloud Foundry
// configuration file.
inline constexpr std::string_view kCFCommunityPluginRepoURL = "https://plugins.cloudfoundry.org";

}  // namespace sdk::skyloft::configuration
