#include "plugin/commands/template_registry.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata TemplateRegistry::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "template-registry",
      .Description = T("View the Skyloft template registry. Deprecated. Please refer to resource catalog "
                       "commands for replacement."),
      .Usage = "skyloft catalog template-registry",
      .Flags = std::nullopt,
  };
}

}  // namespace plugin::commands
