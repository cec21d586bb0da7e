#include "plugin/commands/console_api.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/i18n.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ConsoleAPI::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "console-api",
      .Description = T("Set or view targeted console API endpoint"),
      .Usage = T("skyloft catalog console-api [API_ENDPOINT] [--unset] [--skip-ssl-validation]"),
      .Flags = std::vector<sdk::common::cli::Flag>{
      {"unset", T("Remove console api endpoint targeting"), false},
      {"skip-ssl-validation", T("Skip verification of the API endpoint. Not recommended!"), false},
  },
  };
}

void ConsoleAPI::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ConsoleAPI::Run(const sdk::common::cli::Context&) { return NotAvailable("console-api"); }

}  // namespace plugin::commands
