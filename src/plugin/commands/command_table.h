#pragma once

#include <memory>
#include <vector>

#include "plugin/command/command.h"

namespace plugin::commands {

// One fresh object of each catalog command, in registration order.
std::vector<std::unique_ptr<command::Command>> NewCommands();

}  // namespace plugin::commands
