#pragma once

#include "plugin/api/service_offerings.h"
#include "plugin/command/repository_command.h"

#include <memory>

namespace plugin::commands {

struct ServiceOfferingsOptions {
  // -d: add the description and long description columns.
  bool ShowDescription = false;

  bool operator==(const ServiceOfferingsOptions&) const = default;
};

// service-offerings: lists the public service offerings in one table.
class ServiceOfferings : public command::RepositoryCommand<ServiceOfferingsOptions, api::ServiceOfferings> {
 public:
  ServiceOfferings() : RepositoryCommand(api::NewServiceOfferings) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit ServiceOfferings(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Positional arguments are ignored, whatever their number.
  sdk::common::Result<ServiceOfferingsOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceOfferingsOptions& options) override;
};

}  // namespace plugin::commands
