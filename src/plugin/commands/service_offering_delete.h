#pragma once

#include "plugin/api/service_offerings.h"
#include "plugin/command/command.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct ServiceOfferingDeleteOptions {
  std::string Label;
  // -f: delete without asking.
  bool Force = false;

  bool operator==(const ServiceOfferingDeleteOptions&) const = default;
};

// service-offering-delete: deletes one offering by its label after a
// confirmation; an offering that does not exist is reported, not a failure.
class ServiceOfferingDelete : public command::CommandWithOptions<ServiceOfferingDeleteOptions> {
 public:
  ServiceOfferingDelete();
  // Setup builds the repository with `factory` instead of the console client.
  explicit ServiceOfferingDelete(api::ServiceOfferingsFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly one argument, the label.
  sdk::common::Result<ServiceOfferingDeleteOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceOfferingDeleteOptions& options) override;

 private:
  api::ServiceOfferingsFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceOfferings> serviceOfferings_;
};

}  // namespace plugin::commands
