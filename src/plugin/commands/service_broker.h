/*
 * Declares the command that shows a single service broker, together with the options that carry
 * the broker's name from parseArgs to run.
 */
#pragma once

#include "plugin/commands/service_broker_command.h"

#include <string>

namespace plugin::commands {

struct ServiceBrokerOptions {
  // From parseArgs it is never blank, but it may keep surrounding white space.
  std::string Name;

  // Lets a parsed result be compared as a whole.
  bool operator==(const ServiceBrokerOptions&) const = default;
};

// service-broker: shows one broker.
class ServiceBroker : public ServiceBrokerCommand<ServiceBrokerOptions> {
 public:
  using ServiceBrokerCommand::ServiceBrokerCommand;

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the broker name.
  sdk::common::Result<ServiceBrokerOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerOptions& options) override;
};

}  // namespace plugin::commands
