#pragma once

#include "sdk/common/error.h"

#include <string_view>

namespace plugin::commands {

// The error of a command whose behaviour this build does not have yet.
sdk::common::Error NotAvailable(std::string_view command_name);

}  // namespace plugin::commands
