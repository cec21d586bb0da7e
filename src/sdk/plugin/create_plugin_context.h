#pragma once

#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <memory>
#include <string>

namespace sdk::plugin {

// The context of a command run over the plug-in's directory and the host's
// configuration repository. Nothing is read until an operation needs it; the
// plug-in's settings live in <plugin_dir>/config.json.
std::unique_ptr<PluginContext> createPluginContext(
    const std::string& plugin_dir,
    std::shared_ptr<skyloft::configuration::core_config::ReadWriter> core_config);

}  // namespace sdk::plugin
