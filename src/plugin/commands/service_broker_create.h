#pragma once

#include "plugin/commands/service_broker_command.h"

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
class ServiceBrokerCreate : public ServiceBrokerCommand<ServiceBrokerCreateOptions> {
 public:
  using ServiceBrokerCommand::ServiceBrokerCommand;

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the JSON text or file name.
  sdk::common::Result<ServiceBrokerCreateOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerCreateOptions& options) override;
};

}  // namespace plugin::commands
