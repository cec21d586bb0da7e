#include "plugin/commands/not_available.h"

#include <string>

namespace plugin::commands {

sdk::common::Error NotAvailable(std::string_view command_name) {
  return sdk::common::NewError("The command '" + std::string(command_name) +
                               "' is not available in this build.");
}

}  // namespace plugin::commands
