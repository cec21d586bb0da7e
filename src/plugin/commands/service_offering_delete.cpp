#include "plugin/commands/service_offering_delete.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceOfferingDelete::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offering-delete",
      .Description = T("Delete the specified service offering"),
      .Usage = T("skyloft catalog service-offering-delete SERVICE_OFFERING_LABEL [-f]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"f", T("Force deletion without confirmation"), false},
          },
  };
}

}  // namespace plugin::commands
