#pragma once

#include "plugin/command/command.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/skyloft/terminal/ui.h"

#include <functional>
#include <memory>
#include <utility>

namespace plugin::command {

// A command that works through one repository: Setup keeps the UI and the
// context and builds the repository with the factory given at construction
// (the service's New… function in the product; a fake in tests).
template <typename Options, typename Repository>
class RepositoryCommand : public CommandWithOptions<Options> {
 public:
  using Factory = std::function<std::unique_ptr<Repository>(sdk::plugin::PluginContext&)>;

  explicit RepositoryCommand(Factory factory) : factory_(std::move(factory)) {}

  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) override {
    ui_ = &ui;
    context_ = &context;
    repository_ = factory_(context);
  }

 protected:
  Factory factory_;
  sdk::skyloft::terminal::UI* ui_ = nullptr;  // set by Setup, never null in run
  sdk::plugin::PluginContext* context_ = nullptr;
  std::unique_ptr<Repository> repository_;
};

}  // namespace plugin::command
