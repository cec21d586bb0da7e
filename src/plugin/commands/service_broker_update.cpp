#include "plugin/commands/service_broker_update.h"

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

}  // namespace plugin::commands
