#pragma once

#include "plugin/api/client/client.h"
#include "plugin/models/template_registry.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plugin::api {

// The console's template registry: template IDs and the addresses of their
// metadata.
class Templates {
 public:
  virtual ~Templates() = default;

  // Removes the template. A 404 answer gives the ModelNotFoundError
  // "Template '<id>' not found"; other error answers the console's
  // ServerError.
  virtual sdk::common::Error Deregister(const std::string& id) = 0;
  // Adds the template or replaces its metadata address.
  virtual sdk::common::Error Register(const std::string& id, const std::string& url) = 0;
  // Every entry of the registry, ordered by ID (the console gives no order).
  virtual sdk::common::Result<std::vector<models::TemplateRegistry>> Registries() = 0;
};

// Builds the repository a command uses; tests hand commands a fake one.
using TemplatesFactory = std::function<std::unique_ptr<Templates>(sdk::plugin::PluginContext&)>;

// The repository over the console client of the context.
std::unique_ptr<Templates> NewTemplates(sdk::plugin::PluginContext& context);
// The repository over the given client.
std::unique_ptr<Templates> newTemplates(client::Client client);

}  // namespace plugin::api
