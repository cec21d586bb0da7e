/*
 * Holds two version constants: 0.2.8 for the plug-in, 0.6.0 for the CLI minimum.
 */
#pragma once

#include "sdk/plugin/plugin.h"

namespace plugin::version {

inline const sdk::plugin::VersionType PLUGIN_VERSION{0, 2, 8};
inline const sdk::plugin::VersionType MIN_CLI_VERSION{0, 6, 0};

}  // namespace plugin::version
