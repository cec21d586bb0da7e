#include "plugin/commands/service_offering_delete.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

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

sdk::common::Result<ServiceOfferingDeleteOptions> ServiceOfferingDelete::parseArgs(
    const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (Error err = checkNotBlank(c.Args()[0], "SERVICE_OFFERING_LABEL")) return sdk::common::Fail(err);
  return ServiceOfferingDeleteOptions{.Label = c.Args()[0], .Force = c.Bool("f")};
}

Error ServiceOfferingDelete::run(const ServiceOfferingDeleteOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  const sdk::common::TemplateArgs label{{"OfferingLabel", shownName(options.Label)}};
  sdk::common::Result<bool> confirmed =
      confirmDeletion(*ui_, options.Force,
                      T("Are you sure you want to delete the service offering '{{.OfferingLabel}}'?", label));
  if (!confirmed) return confirmed.error();
  if (!*confirmed) return nullptr;

  ui_->Say(T("Deleting service offering '{{.OfferingLabel}}'...", label));
  if (Error err = repository_->DeleteByName(options.Label)) {
    if (saidNotFound(*ui_, err)) return nullptr;
    return err;
  }
  ui_->Ok();
  ui_->Say(T("Service offering '{{.OfferingLabel}}' was deleted.", label));
  return nullptr;
}

}  // namespace plugin::commands
