#pragma once

#include "plugin/command/command.h"

#include <memory>
#include <vector>

namespace plugin::commands {

// One fresh object of each catalog command, in registration order.
std::vector<std::unique_ptr<command::Command>> NewCommands();

}  // namespace plugin::commands
