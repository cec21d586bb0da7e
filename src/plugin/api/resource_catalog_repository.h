#pragma once

#include "plugin/api/client/client.h"
#include "plugin/api/resource_catalog_query.h"
#include "plugin/models/entry.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plugin::api {

// The catalog's path prefix: every catalog address starts with "/api/" and it.
inline constexpr const char* apiVersion = "v1";

// Access to the resource catalog. Every call is one or more requests to the
// catalog; errors are the catalog client's (transport errors, APIError,
// ResourceNotFoundError, the login-expired error after a failed refresh).
class ResourceCatalogRepository {
 public:
  virtual ~ResourceCatalogRepository() = default;

  // The entry with its descendants down to `depth` levels (all when negative).
  virtual sdk::common::Result<models::Entry> DrillDown(const std::string& id, int depth, bool global) = 0;
  // The entry alone (DrillDown with depth 0).
  virtual sdk::common::Result<models::Entry> Get(const std::string& id, bool global) = 0;
  // The direct children of the given kind ("*" for every kind) in the order
  // received, over all pages.
  virtual sdk::common::Result<std::vector<models::Entry>> GetChildren(const std::string& id,
                                                                      const std::string& kind) = 0;
  // Asks the catalog to reload a Cloud Foundry service.
  virtual sdk::common::Error ReloadFromCF(const models::ServiceIdentification& body, bool global) = 0;
  // Searches over all pages; unless `raw`, only the leaves of the results
  // are returned, depth first.
  virtual sdk::common::Result<std::vector<models::Entry>> Search(const std::optional<SearchOption>& option,
                                                                 bool global, bool raw) = 0;

  // Receives the leaves of a search one by one; false ends the walk at once.
  using EntryCallback = LeafCallback;
  // The leaves that Search (not raw) gives, handed to `callback` in the same
  // order as each page of the search arrives, so that the whole result is
  // never held at once. An error of a later page comes after the leaves of
  // the pages before it have been handed out; a callback that returns false
  // ends the walk with no error. This implementation hands out the result of
  // Search.
  virtual sdk::common::Error SearchEach(const std::optional<SearchOption>& option, bool global,
                                        const EntryCallback& callback);

  // A repository over the same catalog for use on another thread at the
  // same time as this one: a connection of its own, and this repository's
  // token, renewed once for both when it expires. Made on the thread that
  // owns the context. Null when this repository cannot be shared out
  // (this implementation).
  virtual std::unique_ptr<ResourceCatalogRepository> Fork() { return nullptr; }
};

// The repository over the resource catalog client for the context's
// endpoint (ResourceCatalogEndpoint, derived once here: the repository and
// its forks keep it).
std::unique_ptr<ResourceCatalogRepository> NewResourceCatalogRepository(sdk::plugin::PluginContext& context);
// The repository over the given resource catalog client; its forks are
// made from `context`.
std::unique_ptr<ResourceCatalogRepository> resourceCatalogRepositoryOver(client::Client client,
                                                                         sdk::plugin::PluginContext& context);

}  // namespace plugin::api
