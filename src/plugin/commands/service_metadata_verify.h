#pragma once

#include "plugin/api/resource_catalog_repository.h"
#include "plugin/command/repository_command.h"
#include "plugin/commands/service_metadata_verify_record.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plugin::commands {

struct ServiceMetadataVerifyOptions {
  // --service, when given (even empty): verify that service alone.
  std::optional<std::string> Service;

  bool operator==(const ServiceMetadataVerifyOptions&) const = default;
};

// service-metadata-verify: checks the rc_compatible flags and per-location
// broker types of one service (--service) or of every service and
// infrastructure offering in the resource catalog, and reports hybrid ones.
class ServiceMetadataVerify
    : public command::RepositoryCommand<ServiceMetadataVerifyOptions, api::ResourceCatalogRepository> {
 public:
  ServiceMetadataVerify() : RepositoryCommand(api::NewResourceCatalogRepository) {}
  // Setup builds the repository with `factory` instead of the catalog client.
  explicit ServiceMetadataVerify(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Any positional argument is invalid usage.
  sdk::common::Result<ServiceMetadataVerifyOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceMetadataVerifyOptions& options) override;

 private:
  // Prints each service as its children come in; a failing service is
  // reported in place and the run goes on, a failed fetch ends it.
  sdk::common::Error verifyAll();
  sdk::common::Error verifyOne(const std::string& name);
  sdk::common::Error verifyService(const models::Entry& service);

  // The services verified so far, kept for the JSON document only.
  std::vector<VerifiedService> verified_;
};

}  // namespace plugin::commands
