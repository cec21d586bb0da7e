#include "plugin/commands/service_offerings.h"

#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;

command::CommandMetadata ServiceOfferings::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offerings",
      .Description = T("View public service offerings on Skyloft"),
      .Usage = "skyloft catalog service-offerings [-d]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"d", T("Show the description for each public service offering"), false},
          },
  };
}

}  // namespace plugin::commands
