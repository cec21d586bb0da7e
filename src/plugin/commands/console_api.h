#pragma once

#include "plugin/command/command.h"

#include <string>

namespace plugin::commands {

// Shows, sets (after probing the address) or removes the console address
// kept in the plug-in's settings, with its certificate verification choice.
class ConsoleAPI : public command::Command {
 public:
  command::CommandMetadata GetMetadata() override;
  sdk::common::Error Run(const sdk::common::cli::Context& c) override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;

  sdk::skyloft::terminal::UI* UI = nullptr;
  sdk::plugin::PluginContext* Context = nullptr;

 private:
  sdk::common::Error showAPIEndpoint(sdk::plugin::PluginConfig& config);
  // Probes the normalised address with one GET and stores it only when the
  // probe succeeds.
  sdk::common::Error setAPIEndpoint(const std::string& endpoint, bool skipSSLValidation);
};

}  // namespace plugin::commands
