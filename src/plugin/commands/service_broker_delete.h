#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/command.h"
#include "plugin/commands/service_broker_input.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct ServiceBrokerDeleteOptions {
  std::string Name;
  // -f: no confirmation.
  bool Force = false;

  bool operator==(const ServiceBrokerDeleteOptions&) const = default;
};

// service-broker-delete: removes a broker after a confirmation; a broker that
// is not there is reported and counts as done.
class ServiceBrokerDelete : public command::CommandWithOptions<ServiceBrokerDeleteOptions> {
 public:
  ServiceBrokerDelete();
  // Setup builds the repository with `factory` instead of NewServiceBrokers.
  explicit ServiceBrokerDelete(ServiceBrokersFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly one argument, the broker name.
  sdk::common::Result<ServiceBrokerDeleteOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerDeleteOptions& options) override;

 private:
  ServiceBrokersFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
};

}  // namespace plugin::commands
