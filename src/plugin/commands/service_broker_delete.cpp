#include "plugin/commands/service_broker_delete.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceBrokerDelete::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-delete",
      .Description = T("Delete the specified service broker"),
      .Usage = T("skyloft catalog service-broker-delete SERVICE_BROKER_NAME [-f]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"f", T("Force deletion without confirmation"), false},
          },
  };
}

}  // namespace plugin::commands
