#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/command.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct TemplateRegisterOptions {
  std::string ID;
  // The address of the template's metadata.
  std::string URL;

  bool operator==(const TemplateRegisterOptions&) const = default;
};

// template-register: adds a template to the registry or replaces its
// metadata address.
class TemplateRegister : public command::CommandWithOptions<TemplateRegisterOptions> {
 public:
  TemplateRegister();
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateRegister(api::TemplatesFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly two arguments, the template ID and the metadata address.
  sdk::common::Result<TemplateRegisterOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateRegisterOptions& options) override;

 private:
  api::TemplatesFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::Templates> templates_;
};

}  // namespace plugin::commands
