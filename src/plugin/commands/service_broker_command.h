#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/repository_command.h"

#include <utility>

namespace plugin::commands {

// What the four service-broker commands share: the broker repository, built
// by NewServiceBrokers unless a test hands in another factory.
template <typename Options>
class ServiceBrokerCommand : public command::RepositoryCommand<Options, api::ServiceBrokers> {
  using Base = command::RepositoryCommand<Options, api::ServiceBrokers>;

 public:
  ServiceBrokerCommand() : Base(api::NewServiceBrokers) {}
  explicit ServiceBrokerCommand(typename Base::Factory factory) : Base(std::move(factory)) {}
};

}  // namespace plugin::commands
