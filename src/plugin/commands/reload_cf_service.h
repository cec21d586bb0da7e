#pragma once

#include "plugin/api/resource_catalog_repository.h"
#include "plugin/command/command.h"

#include <functional>
#include <memory>
#include <string>

namespace plugin::commands {

struct ReloadCFServiceOptions {
  // The entry's ID; empty when none was given.
  std::string ID;
  // --global: read and reload in the global account.
  bool Global = false;

  bool operator==(const ReloadCFServiceOptions&) const = default;
};

// reload-from-cf: asks the resource catalog to refresh the Cloud Foundry
// service behind one entry.
class ReloadCFService : public command::CommandWithOptions<ReloadCFServiceOptions> {
 public:
  using RepositoryFactory =
      std::function<std::unique_ptr<api::ResourceCatalogRepository>(sdk::plugin::PluginContext&)>;

  ReloadCFService();
  // Setup builds the repository with `factory` instead of the catalog client.
  explicit ReloadCFService(RepositoryFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // More than one argument fails with the plain error "Invalid usage" (exit
  // status 1, no help); a missing ID is run's to report, after the login
  // check.
  sdk::common::Result<ReloadCFServiceOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ReloadCFServiceOptions& options) override;

 private:
  RepositoryFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ResourceCatalogRepository> catalogRepository_;
};

}  // namespace plugin::commands
