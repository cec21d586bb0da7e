#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/command.h"
#include "plugin/commands/service_broker_input.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct ServiceBrokerCreateOptions {
  // The JSON text or the name of a file holding it.
  std::string JSON;
  // --no-billing
  bool NoBilling = false;

  bool operator==(const ServiceBrokerCreateOptions&) const = default;
};

// service-broker-create: registers a broker from its JSON, given as text or as
// a file name.
class ServiceBrokerCreate : public command::CommandWithOptions<ServiceBrokerCreateOptions> {
 public:
  ServiceBrokerCreate();
  // Setup builds the repository with `factory` instead of NewServiceBrokers.
  explicit ServiceBrokerCreate(ServiceBrokersFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly one argument, the JSON text or file name.
  sdk::common::Result<ServiceBrokerCreateOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerCreateOptions& options) override;

 private:
  ServiceBrokersFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
};

}  // namespace plugin::commands
