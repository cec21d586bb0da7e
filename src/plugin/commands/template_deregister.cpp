#include "plugin/commands/template_deregister.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

command::CommandMetadata TemplateDeregister::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "template-deregister",
      .Description = T("Deregister an existing template from the Skyloft template registry (admin only). "
                       "Deprecated. Please refer to resource catalog commands for replacement."),
      .Usage = T("skyloft catalog template-deregister TEMPLATE_ID [-f]\n\nTEMPLATE_ID is required. Use "
                 "'{{.Command}}' to view all of the template IDs.",
                 {{"Command", sdk::skyloft::terminal::CommandColor("skyloft catalog template-registry")}}),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"f", T("Force deregistration without confirmation"), false},
          },
  };
}

sdk::common::Result<TemplateDeregisterOptions> TemplateDeregister::parseArgs(
    const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (Error err = checkNotBlank(c.Args()[0], "TEMPLATE_ID")) return sdk::common::Fail(err);
  return TemplateDeregisterOptions{.ID = c.Args()[0], .Force = c.Bool("f")};
}

Error TemplateDeregister::run(const TemplateDeregisterOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  const sdk::common::TemplateArgs id{{"TemplateID", shownName(options.ID)}};
  sdk::common::Result<bool> confirmed = confirmDeletion(
      *ui_, options.Force, T("Are you sure you want to deregister the template '{{.TemplateID}}'?", id));
  if (!confirmed) return confirmed.error();
  if (!*confirmed) return nullptr;

  ui_->Say(T("Deregistering template '{{.TemplateID}}'...", id));
  if (Error err = repository_->Deregister(options.ID)) {
    if (saidNotFound(*ui_, err)) return nullptr;
    return err;
  }
  ui_->Ok();
  return nullptr;
}

}  // namespace plugin::commands
