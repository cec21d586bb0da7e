#pragma once

#include "plugin/command/command.h"

namespace plugin::commands {

class ReloadCFService : public command::Command {
 public:
  command::CommandMetadata GetMetadata() override;
  sdk::common::Error Run(const sdk::common::cli::Context& c) override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;

 private:
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
};

}  // namespace plugin::commands
