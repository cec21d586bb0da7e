/*
 * Gives a command that has only metadata a Run that fails with an error naming it.
 */
#include "plugin/commands/not_available.h"

#include <string>

namespace plugin::commands {

sdk::common::Error NotAvailable(std::string_view command_name) {
  return sdk::common::NewError("The command '" + std::string(command_name) +
                               "' is not available in this build.");
}

sdk::common::Error NotAvailableCommand::Run(const sdk::common::cli::Context&) {
  // GetMetadata is the derived class's own, so the message carries that command's name.
  return NotAvailable(GetMetadata().Name);
}

void NotAvailableCommand::Setup(sdk::skyloft::terminal::UI&, sdk::plugin::PluginContext&) {}

}  // namespace plugin::commands
