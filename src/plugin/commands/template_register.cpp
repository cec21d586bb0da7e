#include "plugin/commands/template_register.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

command::CommandMetadata TemplateRegister::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "template-register",
      .Description = T("Register a new template in Skyloft template registry (admin only). Deprecated. "
                       "Please refer to resource catalog commands for replacement."),
      .Usage = T("skyloft catalog template-register TEMPLATE_ID TEMPLATE_URL\n\nTEMPLATE_URL points to a URL "
                 "which hosts the metadata of new template."),
      .Flags = std::nullopt,
  };
}

sdk::common::Result<TemplateRegisterOptions> TemplateRegister::parseArgs(
    const sdk::common::cli::Context& c) const {
  // The count comes first because the lines below index both arguments; one or three arguments
  // give the shared usage error.
  if (c.Args().size() != 2) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (Error err = checkNotBlank(c.Args()[0], "TEMPLATE_ID")) return sdk::common::Fail(err);
  return TemplateRegisterOptions{.ID = c.Args()[0], .URL = c.Args()[1]};
}

Error TemplateRegister::run(const TemplateRegisterOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  const sdk::common::TemplateArgs id{{"TemplateID", shownName(options.ID)}};
  ui_->Say(T("Registering template '{{.TemplateID}}'...", id));
  if (Error err = repository_->Register(options.ID, options.URL)) return err;
  if (report().JSON()) report().SetResult({{"template", {{"id", options.ID}, {"url", options.URL}}}});
  ui_->Ok();
  ui_->Say(T("Template '{{.TemplateID}}' was registered.", id));
  return nullptr;
}

}  // namespace plugin::commands
