#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/repository_command.h"

#include <memory>
#include <string>
#include <utility>

namespace plugin::commands {

struct TemplateDeregisterOptions {
  std::string ID;
  // -f: deregister without asking.
  bool Force = false;

  bool operator==(const TemplateDeregisterOptions&) const = default;
};

// template-deregister: removes a template from the registry after a
// confirmation; a template that does not exist is reported, not a failure.
class TemplateDeregister : public command::RepositoryCommand<TemplateDeregisterOptions, api::Templates> {
 public:
  TemplateDeregister() : RepositoryCommand(api::NewTemplates) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateDeregister(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the template ID.
  sdk::common::Result<TemplateDeregisterOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateDeregisterOptions& options) override;
};

}  // namespace plugin::commands
