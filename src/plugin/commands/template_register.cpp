#include "plugin/commands/template_register.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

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

}  // namespace plugin::commands
