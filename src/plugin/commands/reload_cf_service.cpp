#include "plugin/commands/reload_cf_service.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/i18n.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ReloadCFService::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "reload-from-cf",
      .Description = T("Refresh CF services whose catalog.json was updated so changes propogate to the resource catalog"),
      .Usage = "${BINARY_NAME} reload-from-cf ID [--global]",
      .Flags = std::vector<sdk::common::cli::Flag>{
      {"global", T("Operate in global scope"), false},
  },
  };
}

void ReloadCFService::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ReloadCFService::Run(const sdk::common::cli::Context&) { return NotAvailable("reload-from-cf"); }

}  // namespace plugin::commands
