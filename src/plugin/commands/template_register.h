#pragma once

#include "plugin/api/templates.h"
#include "plugin/command/repository_command.h"

#include <memory>
#include <string>
#include <utility>

namespace plugin::commands {

struct TemplateRegisterOptions {
  std::string ID;
  // The address of the template's metadata.
  std::string URL;

  bool operator==(const TemplateRegisterOptions&) const = default;
};

// template-register: adds a template to the registry or replaces its
// metadata address.
class TemplateRegister : public command::RepositoryCommand<TemplateRegisterOptions, api::Templates> {
 public:
  TemplateRegister() : RepositoryCommand(api::NewTemplates) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit TemplateRegister(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Exactly two arguments, the template ID and the metadata address.
  sdk::common::Result<TemplateRegisterOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const TemplateRegisterOptions& options) override;
};

}  // namespace plugin::commands
