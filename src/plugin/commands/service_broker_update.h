#pragma once

#include "plugin/commands/service_broker_command.h"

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
class ServiceBrokerUpdate : public ServiceBrokerCommand<ServiceBrokerUpdateOptions> {
 public:
  using ServiceBrokerCommand::ServiceBrokerCommand;

  command::CommandMetadata GetMetadata() override;
  // Exactly two arguments, the present name and the JSON text or file name.
  sdk::common::Result<ServiceBrokerUpdateOptions> parseArgs(
      const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceBrokerUpdateOptions& options) override;
};

}  // namespace plugin::commands
