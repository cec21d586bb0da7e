#pragma once

#include "plugin/api/resource_catalog_repository.h"
#include "plugin/command/repository_command.h"

#include <string>
#include <utility>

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
class ReloadCFService
    : public command::RepositoryCommand<ReloadCFServiceOptions, api::ResourceCatalogRepository> {
 public:
  ReloadCFService() : RepositoryCommand(api::NewResourceCatalogRepository) {}
  // Setup builds the repository with `factory` instead of the catalog client.
  explicit ReloadCFService(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // More than one argument fails with the plain error "Invalid usage" (exit
  // status 1, no help); a missing ID is run's to report, after the login
  // check.
  sdk::common::Result<ReloadCFServiceOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ReloadCFServiceOptions& options) override;
};

}  // namespace plugin::commands
