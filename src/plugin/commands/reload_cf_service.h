#pragma once

#include "plugin/api/resource_catalog_repository.h"
#include "plugin/command/command.h"

#include <functional>
#include <memory>

namespace plugin::commands {

// reload-from-cf: asks the resource catalog to refresh the Cloud Foundry
// service behind one entry.
class ReloadCFService : public command::Command {
 public:
  using RepositoryFactory =
      std::function<std::unique_ptr<api::ResourceCatalogRepository>(sdk::plugin::PluginContext&)>;

  ReloadCFService();
  // Setup builds the repository with `factory` instead of the catalog client.
  explicit ReloadCFService(RepositoryFactory factory);

  command::CommandMetadata GetMetadata() override;
  sdk::common::Error Run(const sdk::common::cli::Context& c) override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;

 private:
  RepositoryFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ResourceCatalogRepository> catalogRepo_;
};

}  // namespace plugin::commands
