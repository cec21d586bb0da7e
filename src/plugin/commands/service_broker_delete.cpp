/*
 * Deletes a broker by its name. parseArgs takes the name and the -f flag, and after the login
 * check run hands the texts, the record and the delete call itself to confirmAndDelete, whose
 * result is the command's result.
 */
#include "plugin/commands/service_broker_delete.h"

#include "plugin/commands/deletion.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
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
  sdk::common::Result<std::string> name = onlyArgument(c, "SERVICE_BROKER_NAME");
  if (!name) return sdk::common::Fail(name.error());
  return ServiceBrokerDeleteOptions{.Name = *name, .Force = c.Bool("f")};
}

Error ServiceBrokerDelete::run(const ServiceBrokerDeleteOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  // The question, progress and closing texts share this display form, while the record and
  // DeleteByName get options.Name unchanged, so the broker is looked for under exactly the name
  // that was given.
  const sdk::common::TemplateArgs name{{"ServiceBrokerName", shownName(options.Name)}};
  // The lambda captures by reference, so it is valid during this call and must not be stored.
  return confirmAndDelete(
      *ui_, options.Force,
      {
          .Question = T("Are you sure you want to delete the service broker '{{.ServiceBrokerName}}'?", name),
          .Progress = T("Deleting service broker '{{.ServiceBrokerName}}'...", name),
          .Done = T("Service broker '{{.ServiceBrokerName}}' was deleted.", name),
      },
      report(), {.Key = "service_broker", .Field = "name", .Value = options.Name},
      [&] { return repository_->DeleteByName(options.Name); });
}

}  // namespace plugin::commands
