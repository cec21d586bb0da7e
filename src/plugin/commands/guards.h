#pragma once

#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

namespace plugin::commands {

// An API endpoint is set and a user is logged in; the error names the host
// command that fixes the situation.
sdk::common::Error checkLogin(sdk::plugin::PluginContext& context);

// checkLogin, then an IAM token is present and the cloud is the public cloud.
sdk::common::Error checkRCAvailability(sdk::plugin::PluginContext& context);

}  // namespace plugin::commands
