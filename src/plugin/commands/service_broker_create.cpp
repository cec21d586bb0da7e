/*
 * Registers a broker from a JSON argument that parseArgs hands on unread. After the login check,
 * run has getServiceBrokerParams read and validate it, so a bad document ends the command before
 * the progress line and the request. The checked object then goes to the repository, and the
 * warnings that come back feed both the JSON report and the closing message.
 */
#include "plugin/commands/service_broker_create.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/service_broker_input.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;

command::CommandMetadata ServiceBrokerCreate::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-create",
      .Description = T("Create a new service broker"),
      .Usage = T("skyloft catalog service-broker-create SERVICE_BROKER_JSON_TEXT | SERVICE_BROKER_JSON_FILE "
                 "[--no-billing]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"no-billing", T("No billing for this service broker"), false},
          },
  };
}

Result<ServiceBrokerCreateOptions> ServiceBrokerCreate::parseArgs(const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  return ServiceBrokerCreateOptions{.JSON = c.Args()[0], .NoBilling = c.Bool("no-billing")};
}

Error ServiceBrokerCreate::run(const ServiceBrokerCreateOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  Result<BrokerInput> input = getServiceBrokerParams(options.JSON);
  if (!input) return input.error();

  // The display form is for the messages alone; the report below gets input->Name unchanged.
  const std::string name = shownName(input->Name);
  ui_->Say(T("Creating service broker '{{.ServiceBrokerName}}'...", {{"ServiceBrokerName", name}}));
  // Sends the object as written, not the decoded fields. A result with warnings is still a
  // success: they are printed and reported, and the command returns no error.
  Result<std::vector<std::string>> warnings = repository_->Create(input->Params, options.NoBilling);
  if (!warnings) return warnings.error();
  if (report().JSON()) {
    report().SetResult({{"service_broker", {{"name", input->Name}}}, {"warnings", *warnings}});
  }

  sayBrokerChanged(*ui_, *warnings,
                   T("Service broker '{{.ServiceBrokerName}}' was created.", {{"ServiceBrokerName", name}}),
                   T("Service broker '{{.ServiceBrokerName}}' was created with the following warnings:",
                     {{"ServiceBrokerName", name}}));
  return nullptr;
}

}  // namespace plugin::commands
