#include "plugin/api/templates.h"

#include "plugin/api/escape.h"
#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/t.h"
#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
using client::AnswerStatus;
using client::Client;
using client::ClientResult;
using sdk::common::Error;
using sdk::common::Result;

namespace {

// Callers pass the ID raw; it is escaped here, once.
std::string templatePath(const std::string& id) { return "/templates/" + escape(id); }

// The registry object: template ID to metadata address; null is empty.
Error decodeRegistry(const nlohmann::json& value, std::vector<models::TemplateRegistry>& out) {
  if (value.is_null()) return nullptr;
  if (!value.is_object())
    return sdk::common::NewError("template registry: expected an object, got " +
                                 sdk::common::json::KindName(value));
  // nlohmann::json keeps object keys in a sorted map, so the entries come out ordered by ID
  // without a sort: {"b": ..., "a": ...} gives a, then b.
  for (const auto& [id, url] : value.items()) {
    if (!url.is_string())
      return sdk::common::NewError("template registry: " + id + ": expected a string, got " +
                                   sdk::common::json::KindName(url));
    out.push_back({id, url.get<std::string>()});
  }
  return nullptr;
}

class templates : public Templates {
 public:
  explicit templates(Client client) : client_(std::move(client)) {}

  Error Deregister(const std::string& id) override {
    ClientResult r = client_.Delete(templatePath(id));
    // Tested before the general conversion, so that a missing template gets its own error type.
    if (AnswerStatus(r) == 404)
      return errors::NewModelNotFoundError(i18n::T("Template '{{.ID}}' not found", {{"ID", id}}));
    return sdk::common::ErrorOf(r);
  }

  Error Register(const std::string& id, const std::string& url) override {
    return sdk::common::ErrorOf(client_.Put(templatePath(id), nlohmann::json{{"templateMetadataUrl", url}}));
  }

  Result<std::vector<models::TemplateRegistry>> Registries() override {
    std::vector<models::TemplateRegistry> registries;
    // The lambda holds a reference to the local vector, so it must not outlive this call.
    ClientResult r = client_.Get("/templates/registry", [&registries](const nlohmann::json& value) {
      return decodeRegistry(value, registries);
    });
    if (!r) return sdk::common::Fail(r.error());
    return registries;
  }

 private:
  Client client_;
};

}  // namespace

std::unique_ptr<Templates> NewTemplates(sdk::plugin::PluginContext& context) {
  return newTemplates(NewConsoleClient(context));
}

std::unique_ptr<Templates> newTemplates(Client client) {
  return std::make_unique<templates>(std::move(client));
}

}  // namespace plugin::api
