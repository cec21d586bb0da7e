#pragma once

#include "plugin/api/service_offerings.h"
#include "plugin/command/command.h"

#include <memory>

namespace plugin::commands {

struct ServiceOfferingsOptions {
  // -d: add the description and long description columns.
  bool ShowDescription = false;

  bool operator==(const ServiceOfferingsOptions&) const = default;
};

// service-offerings: lists the public service offerings in one table.
class ServiceOfferings : public command::CommandWithOptions<ServiceOfferingsOptions> {
 public:
  ServiceOfferings();
  // Setup builds the repository with `factory` instead of the console client.
  explicit ServiceOfferings(api::ServiceOfferingsFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Positional arguments are ignored, whatever their number.
  sdk::common::Result<ServiceOfferingsOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceOfferingsOptions& options) override;

 private:
  api::ServiceOfferingsFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceOfferings> serviceOfferings_;
};

}  // namespace plugin::commands
