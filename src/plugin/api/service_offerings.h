#pragma once

#include "plugin/api/client/client.h"
#include "plugin/models/service_offering.h"
#include "sdk/common/error.h"
#include "sdk/plugin/plugin_context.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plugin::api {

// The "metadata" of one element of a /v2/services page.
struct Metadata {
  std::string GUID;     // "guid"
  std::string URL;      // "url"
  std::string Created;  // "created_at"
  std::string Updated;  // "updated_at"
};

// The "entity" of one element of a /v2/services page.
struct ServiceOfferingEntity {
  std::string Label;                  // "label"
  std::string Provider;               // "provider"
  std::string URL;                    // "url"
  std::string InfoURL;                // "info_url"
  std::string DocumentURL;            // "documentation_url"
  std::vector<std::string> Tags;      // "tags"
  std::vector<std::string> Requires;  // "requires"
  std::string Version;                // "version"
  bool IsActive = false;              // "active"
  bool IsBindable = false;            // "bindable"
  bool IsPlanUpdateable = false;      // "plan_updateable"
  std::string Description;            // "description"
  std::string LongDescription;        // "vex_longDescription"
  std::string ServiceBrokerGUID;      // "service_broker_guid"
  std::string ServicePlansURL;        // "service_plans_url"
};

// One element of a /v2/services page's "resources".
struct ServiceOfferingResource {
  api::Metadata Metadata;        // "metadata"
  ServiceOfferingEntity Entity;  // "entity"

  // GUID and timestamps from the metadata, the rest from the entity; the
  // metadata's url is not used.
  models::ServiceOffering ToModel() const;
};

// Decodes one page element: keys match without regard to letter case,
// unknown keys are ignored, missing keys leave the zero value, a value of the
// wrong kind is an error.
sdk::common::Error decodeServiceOfferingResource(const nlohmann::json& value, ServiceOfferingResource& out);

// The public service offerings served by the console.
class ServiceOfferings {
 public:
  virtual ~ServiceOfferings() = default;

  // Deletes the offering with this label. A 404 answer gives the
  // ModelNotFoundError "Service offering '<label>' was not found."; other
  // error answers the console's ServerError.
  virtual sdk::common::Error DeleteByName(const std::string& label) = 0;
  // The first offering the console lists for this label (no further page is
  // asked for); the ModelNotFoundError above when it lists none.
  virtual sdk::common::Result<models::ServiceOffering> FindByName(const std::string& label) = 0;
  // Every offering, over all pages, in the console's order.
  virtual sdk::common::Result<std::vector<models::ServiceOffering>> List() = 0;
};

// Builds the repository a command uses; tests hand commands a fake one.
using ServiceOfferingsFactory = std::function<std::unique_ptr<ServiceOfferings>(sdk::plugin::PluginContext&)>;

// The repository over the console client of the context.
std::unique_ptr<ServiceOfferings> NewServiceOfferings(sdk::plugin::PluginContext& context);
// The repository over the given client.
std::unique_ptr<ServiceOfferings> newServiceOfferings(client::Client client);

}  // namespace plugin::api
