#include "plugin/commands/reload_cf_service.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/record_values.h"
#include "plugin/i18n/t.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::NewError;

command::CommandMetadata ReloadCFService::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "reload-from-cf",
      .Description = T(
          "Refresh CF services whose catalog.json was updated so changes propogate to the resource catalog"),
      .Usage = "${BINARY_NAME} reload-from-cf ID [--global]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"global", T("Operate in global scope"), false},
          },
  };
}

sdk::common::Result<ReloadCFServiceOptions> ReloadCFService::parseArgs(
    const sdk::common::cli::Context& c) const {
  // Both usage texts are plain errors on purpose: the command fails with
  // status 1 and shows no help.
  if (c.Args().size() > 1)
    return sdk::common::Fail(output::WithKind(output::kInvalidArgument, NewError("Invalid usage")));
  return ReloadCFServiceOptions{
      .ID = c.Args().empty() ? "" : c.Args()[0],
      .Global = c.Bool("global"),
  };
}

Error ReloadCFService::run(const ReloadCFServiceOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  // A blank ID would read the catalog's root instead of an entry.
  if (sdk::common::strings::TrimSpace(options.ID).empty())
    return output::WithKind(output::kInvalidArgument, NewError("Incorrect usage. Must specify entry ID"));

  sdk::common::Result<models::Entry> entry = repository_->Get(options.ID, options.Global);
  if (!entry) return entry.error();

  models::ServiceIdentification body{
      .ServiceName = entry->Metadata.OriginalName.empty() ? entry->Name : entry->Metadata.OriginalName,
      .ServiceID = options.ID,
  };
  ui_->Say(T("Refreshing service details..."));
  if (Error err = repository_->ReloadFromCF(body, options.Global)) return err;
  if (report().JSON()) {
    // The entry as read, and the Cloud Foundry service name the reload asked for.
    nlohmann::ordered_json service = nlohmann::ordered_json::object();
    service["id"] = options.ID;
    service["name"] = textOrNull(entry->Name);
    service["service_name"] = textOrNull(body.ServiceName);
    report().SetResult({{"service", std::move(service)}, {"global", options.Global}});
  }

  ui_->Ok();
  ui_->Say(T("Update is successful"));
  return nullptr;
}

}  // namespace plugin::commands
