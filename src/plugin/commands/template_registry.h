#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/command.h"

#include <memory>

namespace plugin::commands {

// template-registry takes no options.
struct TemplateRegistryOptions {
  bool operator==(const TemplateRegistryOptions&) const = default;
};

// template-registry: lists the template IDs and their metadata addresses.
class TemplateRegistry : public command::CommandWithOptions<TemplateRegistryOptions> {
 public:
  TemplateRegistry();
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateRegistry(api::TemplatesFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Positional arguments are ignored, whatever their number.
  sdk::common::Result<TemplateRegistryOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateRegistryOptions& options) override;

 private:
  api::TemplatesFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::Templates> templates_;
};

}  // namespace plugin::commands
