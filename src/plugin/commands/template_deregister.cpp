#include "plugin/commands/template_deregister.h"

#include "plugin/i18n/t.h"
#include "sdk/skyloft/terminal/color.h"

namespace plugin::commands {

using i18n::T;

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

}  // namespace plugin::commands
