#include "plugin/commands/template_registry.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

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

sdk::common::Result<TemplateRegistryOptions> TemplateRegistry::parseArgs(
    const sdk::common::cli::Context&) const {
  return TemplateRegistryOptions{};
}

Error TemplateRegistry::run(const TemplateRegistryOptions&) {
  if (Error err = checkLogin(*context_)) return err;
  ui_->Say(T("Listing Skyloft template registry..."));

  sdk::common::Result<std::vector<models::TemplateRegistry>> registries = repository_->Registries();
  if (!registries) return registries.error();
  if (report().JSON()) {
    nlohmann::ordered_json templates = nlohmann::ordered_json::array();
    for (const models::TemplateRegistry& entry : *registries)
      templates.push_back({{"id", entry.ID}, {"url", entry.URL}});
    report().SetResult({{"templates", std::move(templates)}});
  }
  if (registries->empty()) {
    ui_->Say(T("Template registry was empty."));
    return nullptr;
  }

  ui_->Say("");
  std::unique_ptr<sdk::skyloft::terminal::Table> table = ui_->Table({T("ID"), T("URL")});
  for (const models::TemplateRegistry& entry : *registries) table->Add(shownCells({entry.ID, entry.URL}));
  table->Print();
  ui_->Say("");
  return nullptr;
}

}  // namespace plugin::commands
