#include "plugin/commands/service_broker_create.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceBrokerCreate::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-create",
      .Description = T("Create a new service broker"),
      .Usage = T("skyloft catalog service-broker-create SERVICE_BROKER_JSON_TEXT | SERVICE_BROKER_JSON_FILE "
                 "[--no-billing]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"no-billing", T("No billing for this service broker"), false},
          },
  };
}

void ServiceBrokerCreate::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ServiceBrokerCreate::Run(const sdk::common::cli::Context&) {
  return NotAvailable("service-broker-create");
}

}  // namespace plugin::commands
