/*
 * Updates the broker known by its present name with the content of a JSON argument. The login
 * check, the reading of the JSON and the rename check all come before the progress line and the
 * request, so a refusal by any of them changes nothing. The repository receives the present name,
 * the object as written and both flags; its warnings go to the report and the closing message.
 */
#include "plugin/commands/service_broker_update.h"

#include "plugin/api/client/send.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/service_broker_input.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "plugin/output/report.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;

command::CommandMetadata ServiceBrokerUpdate::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-broker-update",
      .Description = T("Update an existing service broker"),
      .Usage = T("skyloft catalog service-broker-update ORIGINAL_BROKER_NAME SERVICE_BROKER_JSON_TEXT | "
                 "SERVICE_BROKER_JSON_FILE "
                 "[--allow-rename] [--no-syndication]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"allow-rename",
               T("If set, in the JSON playload, a new servic broker name can be set through 'name' "
                 "property."),
               false},
              {"no-syndication", T("Specifies if disable syndication when update a service broker."), false},
          },
  };
}

Result<ServiceBrokerUpdateOptions> ServiceBrokerUpdate::parseArgs(const sdk::common::cli::Context& c) const {
  if (c.Args().size() != 2) return sdk::common::Fail(errors::ErrInvalidUsage);
  // The present name is checked here, before run, whereas the JSON argument is first examined in
  // run.
  if (Error err = checkNotBlank(c.Args()[0], "ORIGINAL_BROKER_NAME")) return sdk::common::Fail(err);
  return ServiceBrokerUpdateOptions{
      .Name = c.Args()[0],
      .JSON = c.Args()[1],
      .NoSyndication = c.Bool("no-syndication"),
      .AllowRename = c.Bool("allow-rename"),
  };
}

Error ServiceBrokerUpdate::run(const ServiceBrokerUpdateOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  Result<BrokerInput> input = getServiceBrokerParams(options.JSON);
  if (!input) return input.error();
  // The comparison is exact, so a difference in case or a trailing space counts as a rename. With
  // "a" on the command line and "name": "b" in the JSON, the command stops here unless
  // --allow-rename is set.
  if (!options.AllowRename && input->Name != options.Name) {
    return output::WithKind(
        output::kInvalidArgument,
        sdk::common::NewError(
            T("Cannot rename the service broker. Please check the 'name' property or specify "
              "--allow-rename flag.")));
  }

  // Messages use the present name throughout: after a rename from "a" to "b" the text still says
  // that "a" was updated, and the JSON record has "b" as name and "a" as original_name.
  const std::string name = shownName(options.Name);
  ui_->Say(T("Updating service broker '{{.ServiceBrokerName}}'...", {{"ServiceBrokerName", name}}));
  // AllowRename is passed on as well, so the repository learns whether a differing name in the
  // object was permitted.
  Result<std::vector<std::string>> warnings =
      repository_->Update(options.Name, input->Params, options.NoSyndication, options.AllowRename);
  if (!warnings) {
    // Both back ends answer an update of a broker they do not know with a
    // 404, which the terminal shows as the server's answer.
    if (api::client::AnswerStatus(warnings.error()) == 404)
      return output::WithKind(output::kNotFound, warnings.error());
    return warnings.error();
  }
  if (report().JSON()) {
    // The name the broker has now, and the one it was found by.
    report().SetResult({{"service_broker", {{"name", input->Name}, {"original_name", options.Name}}},
                        {"warnings", *warnings}});
  }

  sayBrokerChanged(*ui_, *warnings,
                   T("Service broker '{{.ServiceBrokerName}}' was updated.", {{"ServiceBrokerName", name}}),
                   T("Service broker '{{.ServiceBrokerName}}' was updated with the following warnings:",
                     {{"ServiceBrokerName", name}}));
  return nullptr;
}

}  // namespace plugin::commands
