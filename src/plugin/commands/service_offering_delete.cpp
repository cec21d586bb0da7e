/*
 * Deletes a service offering by label, with the flow of question, progress and result left to
 * confirmAndDelete. run checks the login and then supplies the three texts, the key under which
 * the deletion is reported and the call that does the deleting.
 */
#include "plugin/commands/service_offering_delete.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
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
  sdk::common::Result<std::string> label = onlyArgument(c, "SERVICE_OFFERING_LABEL");
  if (!label) return sdk::common::Fail(label.error());
  // Force is false unless -f was given.
  return ServiceOfferingDeleteOptions{.Label = *label, .Force = c.Bool("f")};
}

Error ServiceOfferingDelete::run(const ServiceOfferingDeleteOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  // One set of arguments serves all three texts. It holds the coloured, printable form, so it must
  // not be used for the request or the report.
  const sdk::common::TemplateArgs label{{"OfferingLabel", shownName(options.Label)}};
  // The report and DeleteByName get the raw label. The lambda captures by reference and is valid
  // only while run is executing, so it must not be kept for later.
  return confirmAndDelete(
      *ui_, options.Force,
      {
          .Question = T("Are you sure you want to delete the service offering '{{.OfferingLabel}}'?", label),
          .Progress = T("Deleting service offering '{{.OfferingLabel}}'...", label),
          .Done = T("Service offering '{{.OfferingLabel}}' was deleted.", label),
      },
      report(), {.Key = "service_offering", .Field = "label", .Value = options.Label},
      [&] { return repository_->DeleteByName(options.Label); });
}

}  // namespace plugin::commands
