#pragma once

#include "plugin/api/resource_catalog_repository.h"
#include "plugin/models/entry.h"
#include "sdk/common/error.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace plugin::commands {

// The children of an entry, with the deployments of its plans and flavors
// in place of whatever children the catalog sent with them. Gives up
// between requests once `cancelled` is set (its result is then not used).
sdk::common::Result<std::vector<models::Entry>> getPlanOrFavorChildren(
    api::ResourceCatalogRepository& repository, const std::string& id,
    const std::atomic<bool>* cancelled = nullptr);

// The service or infrastructure offering named `name` exactly, with its
// children; a not-found error naming it when the search has none.
sdk::common::Result<models::Entry> getService(api::ResourceCatalogRepository& repository,
                                              const std::string& name);

// Called with each service and what fetching its children gave; an error
// returned ends the walk with that error.
using ServiceVisit = std::function<sdk::common::Error(
    models::Entry&& service, sdk::common::Result<std::vector<models::Entry>>&& children)>;

// Walks every service and infrastructure offering of the catalog page by
// page and hands each to `visit` with its children, in search order, on
// this thread; no list of the whole catalog is kept. The children are
// fetched ahead on up to OFFERKEEP_MAX_CONNECTIONS connections. Returns the
// error `visit` stopped with, else the search's error, else none.
sdk::common::Error forEachServiceWithChildren(api::ResourceCatalogRepository& repository,
                                              const ServiceVisit& visit);

}  // namespace plugin::commands
