/*
 * Removes a template from the registry by its ID, using the same confirmation flow as the other
 * deletions. parseArgs takes the ID and the -f flag; run checks the login and passes
 * confirmAndDelete the texts, the report key and the call to Deregister.
 */
#include "plugin/commands/template_deregister.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

// The example command is put in through a placeholder, which keeps its colour codes out of the
// text that is looked up for translation.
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
  // A missing or surplus argument is returned as an error, so run starts with exactly one ID.
  sdk::common::Result<std::string> id = onlyArgument(c, "TEMPLATE_ID");
  if (!id) return sdk::common::Fail(id.error());
  return TemplateDeregisterOptions{.ID = *id, .Force = c.Bool("f")};
}

Error TemplateDeregister::run(const TemplateDeregisterOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  // For the messages alone: the report and the Deregister call below use options.ID itself,
  // without colour or replaced characters.
  const sdk::common::TemplateArgs id{{"TemplateID", shownName(options.ID)}};
  return confirmAndDelete(
      *ui_, options.Force,
      {
          .Question = T("Are you sure you want to deregister the template '{{.TemplateID}}'?", id),
          .Progress = T("Deregistering template '{{.TemplateID}}'...", id),
          .Done = {},  // OK alone
      },
      report(), {.Key = "template", .Field = "id", .Value = options.ID},
      [&] { return repository_->Deregister(options.ID); });
}

}  // namespace plugin::commands
