#include "plugin/commands/template_registry.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata TemplateRegistry::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "template-registry",
      .Description = T("View the Skyloft template registry. Deprecated. Please refer to resource catalog "
                       "commands for replacement."),
      .Usage = "skyloft catalog template-registry",
      .Flags = std::nullopt,
  };
}

void TemplateRegistry::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error TemplateRegistry::Run(const sdk::common::cli::Context&) {
  return NotAvailable("template-registry");
}

}  // namespace plugin::commands
