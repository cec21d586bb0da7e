#pragma once

#include "sdk/plugin/plugin.h"

namespace plugin::version {

// From project() in CMakeLists.txt, the one place the version is written.
inline const sdk::plugin::VersionType PLUGIN_VERSION{OFFERKEEP_VERSION_MAJOR, OFFERKEEP_VERSION_MINOR,
                                                     OFFERKEEP_VERSION_PATCH};
inline const sdk::plugin::VersionType MIN_CLI_VERSION{0, 6, 0};

}  // namespace plugin::version
