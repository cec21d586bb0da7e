#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/command.h"
#include "plugin/commands/service_broker_input.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct ServiceBrokerOptions {
  std::string Name;

  bool operator==(const ServiceBrokerOptions&) const = default;
};

// service-broker: shows one broker.
class ServiceBroker : public command::CommandWithOptions<ServiceBrokerOptions> {
 public:
  ServiceBroker();
  // Setup builds the repository with `factory` instead of NewServiceBrokers.
  explicit ServiceBroker(ServiceBrokersFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly one argument, the broker name.
  sdk::common::Result<ServiceBrokerOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerOptions& options) override;

 private:
  ServiceBrokersFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
};

}  // namespace plugin::commands
