#pragma once

#include "plugin/command/command.h"
#include "sdk/common/error.h"

#include <string_view>

namespace plugin::commands {

// The error of a command whose behaviour this build does not have yet.
sdk::common::Error NotAvailable(std::string_view command_name);

// A command whose behaviour this build does not have yet: it has its
// metadata, keeps nothing in Setup and fails with NotAvailable when run.
class NotAvailableCommand : public command::Command {
 public:
  sdk::common::Error Run(const sdk::common::cli::Context& c) override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
};

}  // namespace plugin::commands
