#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/command.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct TemplateDeregisterOptions {
  std::string ID;
  // -f: deregister without asking.
  bool Force = false;

  bool operator==(const TemplateDeregisterOptions&) const = default;
};

// template-deregister: removes a template from the registry after a
// confirmation; a template that does not exist is reported, not a failure.
class TemplateDeregister : public command::CommandWithOptions<TemplateDeregisterOptions> {
 public:
  TemplateDeregister();
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateDeregister(api::TemplatesFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly one argument, the template ID.
  sdk::common::Result<TemplateDeregisterOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateDeregisterOptions& options) override;

 private:
  api::TemplatesFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::Templates> templates_;
};

}  // namespace plugin::commands
