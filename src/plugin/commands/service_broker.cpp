#include "plugin/commands/service_broker.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceBroker::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker",
      .Description = T("View the specified service broker info"),
      .Usage = T("skyloft catalog service-broker SERVICE_BROKER_NAME"),
      .Flags = std::nullopt,
  };
}

}  // namespace plugin::commands
