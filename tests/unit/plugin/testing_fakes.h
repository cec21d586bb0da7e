#pragma once

// An in-memory resource catalog repository, shared by the resource catalog
// command tests, that records every call.

#include "plugin/api/resource_catalog_repository.h"
#include "sdk/plugin/plugin_context.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plugin::testing {

// The catalog's contents and the calls made to it.
struct FakeCatalog {
  std::vector<models::Entry> searchResult;
  // Null, the default, lets searches succeed; once set, the error replaces searchResult.
  sdk::common::Error searchError;
  // (ID, kind) to the children returned, or to an error.
  std::map<std::pair<std::string, std::string>, std::vector<models::Entry>> children;
  // Looked up before children, so an error wins when both maps hold the same pair.
  std::map<std::pair<std::string, std::string>, sdk::common::Error> childrenErrors;
  std::map<std::string, models::Entry> entries;
  sdk::common::Error getError;
  sdk::common::Error reloadError;

  // One line per call, for example "GetChildren svc *" or "Search q=kind:service global=0 raw=0".
  std::vector<std::string> calls;
  // The bodies passed to ReloadFromCF, kept even when reloadError makes the call fail.
  std::vector<models::ServiceIdentification> reloads;
};

class FakeRepository : public api::ResourceCatalogRepository {
 public:
  explicit FakeRepository(FakeCatalog& catalog) : c_(catalog) {}

  sdk::common::Result<models::Entry> DrillDown(const std::string& id, int depth, bool global) override {
    c_.calls.push_back("DrillDown " + id + " " + std::to_string(depth) + " global=" + std::to_string(global));
    // Applies to every id and is tested before the lookup, so entries is not consulted while it is
    // set.
    if (c_.getError) return sdk::common::Fail(c_.getError);
    auto it = c_.entries.find(id);
    if (it == c_.entries.end()) return sdk::common::Fail(sdk::common::NewError("[404] no entry " + id));
    return it->second;
  }
  sdk::common::Result<models::Entry> Get(const std::string& id, bool global) override {
    // Get is recorded as a drill-down of depth 0: Get("svc", false) leaves "DrillDown svc 0
    // global=0" in the calls, not a line that starts with "Get".
    return DrillDown(id, 0, global);
  }
  sdk::common::Result<std::vector<models::Entry>> GetChildren(const std::string& id,
                                                              const std::string& kind) override {
    c_.calls.push_back("GetChildren " + id + " " + kind);
    if (auto e = c_.childrenErrors.find({id, kind}); e != c_.childrenErrors.end())
      return sdk::common::Fail(e->second);
    auto it = c_.children.find({id, kind});
    // A pair without an entry means no children, not a failure, whereas an unknown id in DrillDown
    // is an error.
    if (it == c_.children.end()) return std::vector<models::Entry>{};
    return it->second;
  }
  sdk::common::Error ReloadFromCF(const models::ServiceIdentification& body, bool global) override {
    c_.calls.push_back("ReloadFromCF " + body.ServiceName + " " + body.ServiceID +
                       " global=" + std::to_string(global));
    c_.reloads.push_back(body);
    return c_.reloadError;
  }
  sdk::common::Result<std::vector<models::Entry>> Search(const std::optional<api::SearchOption>& option,
                                                         bool global, bool raw) override {
    std::string q = option && option->Query ? option->Query->String() : "<none>";
    c_.calls.push_back("Search q=" + q + " global=" + std::to_string(global) + " raw=" + std::to_string(raw));
    if (c_.searchError) return sdk::common::Fail(c_.searchError);
    return c_.searchResult;
  }

 private:
  FakeCatalog& c_;
};

// A repository factory over the catalog, for a command's constructor.
inline auto FakeRepositoryFactory(FakeCatalog& catalog) {
  return [&catalog](sdk::plugin::PluginContext&) -> std::unique_ptr<api::ResourceCatalogRepository> {
    return std::make_unique<FakeRepository>(catalog);
  };
}

// A catalog entry of the given kind whose ID ends in its name after a few
// ":"-separated parts.
inline models::Entry E(std::string kind, std::string name, bool rc, std::string location = "",
                       std::vector<models::Entry> children = {}) {
  models::Entry e;
  e.ID = "crn:v1:test:" + name;
  e.Name = std::move(name);
  e.Kind = std::move(kind);
  e.Metadata.RCCompatible = rc;
  e.Metadata.Deployment.Location = std::move(location);
  e.Children = std::move(children);
  return e;
}

}  // namespace plugin::testing
