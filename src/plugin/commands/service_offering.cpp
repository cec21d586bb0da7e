#include "plugin/commands/service_offering.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceOffering::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offering",
      .Description = T("View the information of a service offering on Skyloft"),
      .Usage = T("skyloft catalog service-offering SERVICE_OFFERING_LABEL"),
      .Flags = std::nullopt,
  };
}

}  // namespace plugin::commands
