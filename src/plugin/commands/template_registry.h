#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/repository_command.h"

#include <memory>

namespace plugin::commands {

// template-registry takes no options.
struct TemplateRegistryOptions {
  bool operator==(const TemplateRegistryOptions&) const = default;
};

// template-registry: lists the template IDs and their metadata addresses.
class TemplateRegistry : public command::RepositoryCommand<TemplateRegistryOptions, api::Templates> {
 public:
  TemplateRegistry() : RepositoryCommand(api::NewTemplates) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateRegistry(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Positional arguments are ignored, whatever their number.
  sdk::common::Result<TemplateRegistryOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateRegistryOptions& options) override;
};

}  // namespace plugin::commands
