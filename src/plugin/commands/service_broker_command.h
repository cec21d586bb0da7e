#pragma once

#include "plugin/api/service_brokers.h"
#include "plugin/command/command.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/terminal/ui.h"

#include <functional>
#include <memory>
#include <utility>

namespace plugin::commands {

// Builds the broker repository of a command in Setup (NewServiceBrokers by
// default; tests hand in a fake).
using ServiceBrokersFactory =
    std::function<std::unique_ptr<api::ServiceBrokers>(sdk::plugin::PluginContext&)>;

// What the four service-broker commands share: Setup keeps the UI and the
// context and builds the repository.
template <typename Options>
class ServiceBrokerCommand : public command::CommandWithOptions<Options> {
 public:
  ServiceBrokerCommand() : ServiceBrokerCommand(api::NewServiceBrokers) {}
  // Setup builds the repository with `factory` instead of NewServiceBrokers.
  explicit ServiceBrokerCommand(ServiceBrokersFactory factory) : factory_(std::move(factory)) {}

  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override {
    ui_ = &ui;
    context_ = &context;
    serviceBrokers_ = factory_(context);
  }

 protected:
  ServiceBrokersFactory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;  // set by Setup, never null in run
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<api::ServiceBrokers> serviceBrokers_;
};

}  // namespace plugin::commands
