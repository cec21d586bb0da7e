#pragma once

#include "sdk/common/cli/app.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

#include <string>
#include <string_view>

namespace plugin::commands {

// An API endpoint is set and a user is logged in; the error names the host
// command that fixes the situation.
sdk::common::Error checkLogin(sdk::plugin::PluginContext& context);

// checkLogin, then an IAM token is present and the cloud is the public cloud.
sdk::common::Error checkRCAvailability(sdk::plugin::PluginContext& context);

// A name, label or ID given on the command line holds more than white
// space: an empty one would make a request about the collection instead of
// one member ("DELETE .../serviceBrokers"). The error names the argument as
// the usage text does ("SERVICE_BROKER_NAME must not be empty.").
sdk::common::Error checkNotBlank(std::string_view value, std::string_view argument);

// The positional argument of a command that takes exactly one name, label
// or ID: ErrInvalidUsage for any other number of arguments, then the error
// of checkNotBlank.
sdk::common::Result<std::string> onlyArgument(const sdk::common::cli::Context& c, std::string_view argument);

}  // namespace plugin::commands
