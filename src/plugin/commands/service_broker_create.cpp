#include "plugin/commands/service_broker_create.h"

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

}  // namespace plugin::commands
