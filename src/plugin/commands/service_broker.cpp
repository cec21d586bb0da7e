/*
 * Looks up one service broker by name and shows its name, creator and owning organization.
 * parseArgs reduces the command line to a single name, and run checks the login, asks the
 * repository and then fills the JSON report, when one is wanted, and the terminal table. A failed
 * login check or lookup is returned as it came, before any result is set or OK is printed.
 */
#include "plugin/commands/service_broker.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/record_values.h"
#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
namespace terminal = sdk::skyloft::terminal;

command::CommandMetadata ServiceBroker::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker",
      .Description = T("View the specified service broker info"),
      .Usage = T("skyloft catalog service-broker SERVICE_BROKER_NAME"),
      .Flags = std::nullopt,
  };
}

Result<ServiceBrokerOptions> ServiceBroker::parseArgs(const sdk::common::cli::Context& c) const {
  sdk::common::Result<std::string> name = onlyArgument(c, "SERVICE_BROKER_NAME");
  if (!name) return sdk::common::Fail(name.error());
  return ServiceBrokerOptions{.Name = *name};
}

Error ServiceBroker::run(const ServiceBrokerOptions& options) {
  // Comes first so that without a login no progress line is printed and the repository is not
  // asked.
  if (Error err = checkLogin(*context_)) return err;
  ui_->Say(T("Getting the info of service broker '{{.ServiceBrokerName}}'...",
             {{"ServiceBrokerName", shownName(options.Name)}}));
  Result<models::ServiceBroker> broker = repository_->FindByName(options.Name);
  if (!broker) return broker.error();
  // The record takes the fields as received, while the table below passes them through shown().
  if (report().JSON()) {
    report().SetResult({{"service_broker",
                         {{"name", broker->Name},
                          {"creator", broker->Creator},
                          {"owning_organization", textOrNull(broker->Organization)}}}});
  }

  ui_->Ok();
  std::unique_ptr<terminal::Table> table = ui_->Table({"", ""});
  table->Add({T("Service Broker Name:"), shown(broker->Name)});
  table->Add({T("Creator:"), shown(broker->Creator)});
  // Left untranslated on purpose: the same text in every locale.
  table->Add({T("Owning Organization:"),
              broker->Organization.empty() ? "Not defined" : shown(broker->Organization)});
  table->Print();
  ui_->Say("");
  return nullptr;
}

}  // namespace plugin::commands
