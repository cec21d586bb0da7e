#include "plugin/api/resource_catalog_repository.h"

#include "sdk/common/error.h"

namespace plugin::api {
namespace {

// Until the catalog client is wired in, every call fails.
class unavailableRepository : public ResourceCatalogRepository {
  static sdk::common::Error unavailable() { return sdk::common::NewError("the resource catalog is not available in this build"); }

 public:
  sdk::common::Result<models::Entry> DrillDown(const std::string&, int, bool) override { return sdk::common::Fail(unavailable()); }
  sdk::common::Result<models::Entry> Get(const std::string&, bool) override { return sdk::common::Fail(unavailable()); }
  sdk::common::Result<std::vector<models::Entry>> GetChildren(const std::string&, const std::string&) override {
    return sdk::common::Fail(unavailable());
  }
  sdk::common::Error ReloadFromCF(const models::ServiceIdentification&, bool) override { return unavailable(); }
  sdk::common::Result<std::vector<models::Entry>> Search(const std::optional<SearchOption>&, bool, bool) override {
    return sdk::common::Fail(unavailable());
  }
};

}  // namespace

std::unique_ptr<ResourceCatalogRepository> NewResourceCatalogRepository(sdk::plugin::PluginContext&) {
  return std::make_unique<unavailableRepository>();
}

}  // namespace plugin::api
