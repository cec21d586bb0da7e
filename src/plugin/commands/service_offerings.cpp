#include "plugin/commands/service_offerings.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceOfferings::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offerings",
      .Description = T("View public service offerings on Skyloft"),
      .Usage = "skyloft catalog service-offerings [-d]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"d", T("Show the description for each public service offering"), false},
          },
  };
}

void ServiceOfferings::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ServiceOfferings::Run(const sdk::common::cli::Context&) {
  return NotAvailable("service-offerings");
}

}  // namespace plugin::commands
