#include "plugin/commands/service_broker_update.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceBrokerUpdate::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-update",
      .Description = T("Update an existing service broker"),
      .Usage = T("skyloft catalog service-broker-update ORIGINAL_BROKER_NAME SERVICE_BROKER_JSON_TEXT | "
                 "SERVICE_BROKER_JSON_FILE "
                 "[--allow-rename] [--no-syndication]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"allow-rename",
               T("If set, in the JSON playload, a new servic broker name can be set through 'name' "
                 "property."),
               false},
              {"no-syndication", T("Specifies if disable syndication when update a service broker."), false},
          },
  };
}

void ServiceBrokerUpdate::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ServiceBrokerUpdate::Run(const sdk::common::cli::Context&) {
  return NotAvailable("service-broker-update");
}

}  // namespace plugin::commands
