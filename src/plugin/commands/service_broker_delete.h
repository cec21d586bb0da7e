#pragma once

#include "plugin/commands/service_broker_command.h"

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
class ServiceBrokerDelete : public ServiceBrokerCommand<ServiceBrokerDeleteOptions> {
 public:
  using ServiceBrokerCommand::ServiceBrokerCommand;

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the broker name.
  sdk::common::Result<ServiceBrokerDeleteOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerDeleteOptions& options) override;
};

}  // namespace plugin::commands
