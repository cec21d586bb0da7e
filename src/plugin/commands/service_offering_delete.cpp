#include "plugin/commands/service_offering_delete.h"

#include "plugin/commands/guards.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/i18n.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

ServiceOfferingDelete::ServiceOfferingDelete() : ServiceOfferingDelete(api::NewServiceOfferings) {}

ServiceOfferingDelete::ServiceOfferingDelete(api::ServiceOfferingsFactory factory)
    : factory_(std::move(factory)) {}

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

void ServiceOfferingDelete::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
  serviceOfferings_ = factory_(context);
}

sdk::common::Result<ServiceOfferingDeleteOptions> ServiceOfferingDelete::parseArgs(
    const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  return ServiceOfferingDeleteOptions{.Label = c.Args()[0], .Force = c.Bool("f")};
}

Error ServiceOfferingDelete::run(const ServiceOfferingDeleteOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  const sdk::common::TemplateArgs label{
      {"OfferingLabel", sdk::skyloft::terminal::EntityNameColor(options.Label)}};
  if (!options.Force) {
    sdk::common::Result<bool> confirmed =
        ui_->Confirm(T("Are you sure you want to delete the service offering '{{.OfferingLabel}}'?", label) +
                     " (yes/no) ");
    if (!confirmed) return confirmed.error();
    if (!*confirmed) return nullptr;
  }

  ui_->Say(T("Deleting service offering '{{.OfferingLabel}}'...", label));
  if (Error err = serviceOfferings_->DeleteByName(options.Label)) {
    if (!sdk::common::As<errors::ModelNotFoundError>(err)) return err;
    ui_->Say(err->Error());
    return nullptr;
  }
  ui_->Ok();
  ui_->Say(T("Service offering '{{.OfferingLabel}}' was deleted.", label));
  return nullptr;
}

}  // namespace plugin::commands
