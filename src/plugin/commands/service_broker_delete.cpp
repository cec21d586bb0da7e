#include "plugin/commands/service_broker_delete.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;

command::CommandMetadata ServiceBrokerDelete::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-delete",
      .Description = T("Delete the specified service broker"),
      .Usage = T("skyloft catalog service-broker-delete SERVICE_BROKER_NAME [-f]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"f", T("Force deletion without confirmation"), false},
          },
  };
}

Result<ServiceBrokerDeleteOptions> ServiceBrokerDelete::parseArgs(const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (Error err = checkNotBlank(c.Args()[0], "SERVICE_BROKER_NAME")) return sdk::common::Fail(err);
  return ServiceBrokerDeleteOptions{.Name = c.Args()[0], .Force = c.Bool("f")};
}

Error ServiceBrokerDelete::run(const ServiceBrokerDeleteOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  const std::string name = shownName(options.Name);
  Result<bool> confirmed =
      confirmDeletion(*ui_, options.Force,
                      T("Are you sure you want to delete the service broker '{{.ServiceBrokerName}}'?",
                        {{"ServiceBrokerName", name}}));
  if (!confirmed) return confirmed.error();
  if (!*confirmed) return nullptr;

  ui_->Say(T("Deleting service broker '{{.ServiceBrokerName}}'...", {{"ServiceBrokerName", name}}));
  if (Error err = repository_->DeleteByName(options.Name)) {
    if (saidNotFound(*ui_, err)) return nullptr;
    return err;
  }
  ui_->Ok();
  ui_->Say(T("Service broker '{{.ServiceBrokerName}}' was deleted.", {{"ServiceBrokerName", name}}));
  return nullptr;
}

}  // namespace plugin::commands
