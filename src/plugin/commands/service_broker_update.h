#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/command.h"
#include "plugin/commands/service_broker_input.h"

#include <memory>
#include <string>

namespace plugin::commands {

struct ServiceBrokerUpdateOptions {
  // The broker's present name.
  std::string Name;
  // The JSON text or the name of a file holding it.
  std::string JSON;
  // --no-syndication
  bool NoSyndication = false;
  // --allow-rename
  bool AllowRename = false;

  bool operator==(const ServiceBrokerUpdateOptions&) const = default;
};

// service-broker-update: changes a broker, renaming it only when allowed.
class ServiceBrokerUpdate : public command::CommandWithOptions<ServiceBrokerUpdateOptions> {
 public:
  ServiceBrokerUpdate();
  // Setup builds the repository with `factory` instead of NewServiceBrokers.
  explicit ServiceBrokerUpdate(ServiceBrokersFactory factory);

  command::CommandMetadata GetMetadata() override;
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override;
  // Exactly two arguments, the present name and the JSON text or file name.
  sdk::common::Result<ServiceBrokerUpdateOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerUpdateOptions& options) override;

 private:
  ServiceBrokersFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
};

}  // namespace plugin::commands
