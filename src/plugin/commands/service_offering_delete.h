#pragma once

#include "plugin/api/service_offerings.h"
#include "plugin/command/repository_command.h"

#include <memory>
#include <string>
#include <utility>

namespace plugin::commands {

struct ServiceOfferingDeleteOptions {
  std::string Label;
  // -f: delete without asking.
  bool Force = false;

  bool operator==(const ServiceOfferingDeleteOptions&) const = default;
};

// service-offering-delete: deletes one offering by its label after a
// confirmation; an offering that does not exist is reported, not a failure.
class ServiceOfferingDelete
    : public command::RepositoryCommand<ServiceOfferingDeleteOptions, api::ServiceOfferings> {
 public:
  ServiceOfferingDelete() : RepositoryCommand(api::NewServiceOfferings) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit ServiceOfferingDelete(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the label.
  sdk::common::Result<ServiceOfferingDeleteOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceOfferingDeleteOptions& options) override;
};

}  // namespace plugin::commands
