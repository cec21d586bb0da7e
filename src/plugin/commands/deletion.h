#pragma once

#include "sdk/common/error.h"
#include "sdk/skyloft/terminal/ui.h"

#include <string>

namespace plugin::commands {

// Asks the question of a destructive command, followed by " (yes/no) ",
// unless `force` is set. True when the command may go on; false when the
// user declined; the prompt's error when the answer could not be read.
sdk::common::Result<bool> confirmDeletion(sdk::skyloft::terminal::UI& ui, bool force,
                                          const std::string& question);

// For the error of a delete: says the message of a ModelNotFoundError and
// gives true (the thing is gone, so the command succeeds); false for any
// other error, which the command returns.
bool saidNotFound(sdk::skyloft::terminal::UI& ui, const sdk::common::Error& err);

}  // namespace plugin::commands
