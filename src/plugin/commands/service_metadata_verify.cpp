#include "plugin/commands/service_metadata_verify.h"

#include "plugin/commands/not_available.h"
#include "plugin/i18n/i18n.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceMetadataVerify::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-metadata-verify",
      .Description = T("Verify the service metadata in catalog. If '--service' is not provided, verify all services in catalog."),
      .Usage = "${BINARY_NAME} service-metadata-verify [--service SERVICE_NAME]",
      .Flags = std::vector<sdk::common::cli::Flag>{
      {"service", T("Target service to verify"), true},
  },
  };
}

void ServiceMetadataVerify::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Error ServiceMetadataVerify::Run(const sdk::common::cli::Context&) { return NotAvailable("service-metadata-verify"); }

}  // namespace plugin::commands
