#pragma once

#include "sdk/common/cli/app.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/terminal/ui.h"

#include <optional>
#include <string>
#include <vector>

namespace plugin::command {

// What a command says about itself.
struct CommandMetadata {
  std::string Namespace;
  std::string Name;
  std::string Description;
  std::string Usage;
  std::optional<std::vector<sdk::common::cli::Flag>> Flags;
};

// A catalog command.
class Command {
 public:
  virtual ~Command() = default;
  // Side-effect free apart from translating texts; callable on a fresh object.
  virtual CommandMetadata GetMetadata() = 0;
  // Runs the command on the parsed command line.
  virtual sdk::common::Error Run(const sdk::common::cli::Context& c) = 0;
  // Called once, right before Run: keeps the UI and the context and builds
  // the service clients the command needs.
  virtual void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) = 0;
};

}  // namespace plugin::command
