#include "plugin/commands/reload_cf_service.h"

#include "plugin/commands/guards.h"
#include "plugin/i18n/t.h"

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
using sdk::common::NewError;

ReloadCFService::ReloadCFService() : ReloadCFService(api::NewResourceCatalogRepository) {}

ReloadCFService::ReloadCFService(RepositoryFactory factory) : factory_(std::move(factory)) {}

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

void ReloadCFService::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
  catalogRepo_ = factory_(context);
}

Error ReloadCFService::Run(const sdk::common::cli::Context& c) {
  // Both usage texts are plain errors on purpose: the command fails with
  // status 1 and shows no help.
  if (c.Args().size() > 1) return NewError("Invalid usage");
  if (Error err = checkLogin(*context_)) return err;

  const std::string id = c.Args().empty() ? "" : c.Args()[0];
  if (id.empty()) return NewError("Incorrect usage. Must specify entry ID");
  const bool global = c.Bool("global");

  sdk::common::Result<models::Entry> entry = catalogRepo_->Get(id, global);
  if (!entry) return entry.error();

  models::ServiceIdentification body{
      .ServiceName = entry->Metadata.OriginalName.empty() ? entry->Name : entry->Metadata.OriginalName,
      .ServiceID = id,
  };
  ui_->Say(T("Refreshing service details..."));
  if (Error err = catalogRepo_->ReloadFromCF(body, global)) return err;

  ui_->Ok();
  ui_->Say(T("Update is successful"));
  return nullptr;
}

}  // namespace plugin::commands
