#pragma once

#include "plugin/command/command.h"

#include <optional>
#include <string>

namespace plugin::commands {

struct ConsoleAPIOptions {
  // --unset: remove the stored address (positional arguments are ignored).
  bool Unset = false;
  // The address to set; none to show the stored one.
  std::optional<std::string> Endpoint;
  bool SkipSSLValidation = false;

  bool operator==(const ConsoleAPIOptions&) const = default;
};

// Shows, sets (after probing the address) or removes the console address
// kept in the plug-in's settings, with its certificate verification choice.
class ConsoleAPI : public command::CommandWithOptions<ConsoleAPIOptions> {
 public:
  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // More than one address without --unset is invalid usage.
  sdk::common::Result<ConsoleAPIOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ConsoleAPIOptions& options) override;

 private:
  sdk::common::Error unsetAPIEndpoint(sdk::plugin::PluginConfig& config);
  sdk::common::Error showAPIEndpoint(sdk::plugin::PluginConfig& config);
  // Probes the normalised address with one GET and stores it only when the
  // probe succeeds.
  sdk::common::Error setAPIEndpoint(const std::string& endpoint, bool skipSSLValidation);

  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
};

}  // namespace plugin::commands
