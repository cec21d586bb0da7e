#include "plugin/api/service_offerings.h"

#include "plugin/api/escape.h"
#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/i18n/t.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
using client::AnswerStatus;
using client::Client;
using client::ClientResult;
namespace rest = sdk::common::rest;
using sdk::common::Error;
using sdk::common::Result;

namespace {

constexpr std::string_view kServicesPath = "/v2/services";

Error offeringNotFound(const std::string& label) {
  return errors::NewModelNotFoundError(
      i18n::T("Service offering '{{.Name}}' was not found.", {{"Name", label}}));
}

// The services list path with its query; the client adds env_id when it sends.
std::string servicesPath(rest::Values query) {
  // Replaces any value already under this key. With an empty query the result is
  // "/v2/services?inline-relations-depth=1".
  query["inline-relations-depth"] = {"1"};
  return std::string(kServicesPath) + "?" + rest::EncodeValues(query);
}

class serviceOfferings : public ServiceOfferings {
 public:
  explicit serviceOfferings(Client client) : client_(std::move(client)) {}

  Error DeleteByName(const std::string& label) override {
    ClientResult r = client_.Delete("/services/deleteServiceOffering/" + escape(label));
    // Tested ahead of ErrorOf, which would return the console's own error rather than the one
    // naming the offering.
    if (AnswerStatus(r) == 404) return offeringNotFound(label);
    return sdk::common::ErrorOf(r);
  }

  Result<models::ServiceOffering> FindByName(const std::string& label) override {
    std::optional<models::ServiceOffering> found;
    // The filter term q=label:<label> leaves the matching to the service; the label of the
    // received item is not compared again. The label is put in as given, since servicesPath
    // encodes the query.
    ClientResult r = client_.GetPaginated<ServiceOfferingResource>(
        servicesPath({{"q", {"label:" + label}}}), decodeServiceOfferingResource,
        [&found](ServiceOfferingResource&& resource) {
          found = resource.ToModel();
          // The first item settles the lookup, so the walk ends here and further matches are
          // ignored.
          return false;
        });
    // The call's error comes before the test of found: after a failed walk an empty result does
    // not show that the offering is missing.
    if (!r) return sdk::common::Fail(r.error());
    if (!found) return sdk::common::Fail(offeringNotFound(label));
    return *std::move(found);
  }

  Result<std::vector<models::ServiceOffering>> List() override {
    std::vector<models::ServiceOffering> offerings;
    ClientResult r = client_.GetPaginated<ServiceOfferingResource>(
        servicesPath({}), decodeServiceOfferingResource, [&offerings](ServiceOfferingResource&& resource) {
          offerings.push_back(resource.ToModel());
          return true;
        });
    // An error on a later page discards the offerings gathered so far, so the caller gets the full
    // list or an error. A walk without items gives an empty list, not an error.
    if (!r) return sdk::common::Fail(r.error());
    return offerings;
  }

 private:
  Client client_;
};

}  // namespace

// Flattens the metadata and entity parts into one record; the resource's own Metadata.URL is not
// carried over. Designated initializers must follow the declaration order of the fields in
// ServiceOffering, so a new field has to be inserted at its matching place.
models::ServiceOffering ServiceOfferingResource::ToModel() const {
  return {
      .GUID = Metadata.GUID,
      .Created = Metadata.Created,
      .Updated = Metadata.Updated,
      .Label = Entity.Label,
      .Provider = Entity.Provider,
      .Version = Entity.Version,
      .URL = Entity.URL,
      .InfoURL = Entity.InfoURL,
      .DocumentURL = Entity.DocumentURL,
      .ServiceBrokerGUID = Entity.ServiceBrokerGUID,
      .ServicePlansURL = Entity.ServicePlansURL,
      .Tags = Entity.Tags,
      .Requires = Entity.Requires,
      .IsActive = Entity.IsActive,
      .IsBindable = Entity.IsBindable,
      .IsPlanUpdateable = Entity.IsPlanUpdateable,
      .Description = Entity.Description,
      .LongDescription = Entity.LongDescription,
  };
}

// Fills `out` in place, one nested object at a time. Each callback returns the error of its own
// decoder, which is how a problem inside "metadata" or "entity" reaches the outer decoder and the
// caller.
Error decodeServiceOfferingResource(const nlohmann::json& value, ServiceOfferingResource& out) {
  namespace json = sdk::common::json;
  json::RecordDecoder decoder(value, "ServiceOfferingResource");
  decoder.Nested("metadata", [&out](const nlohmann::json& v) {
    return json::RecordDecoder(v, "Metadata")
        .Str("guid", out.Metadata.GUID)
        .Str("url", out.Metadata.URL)
        .Str("created_at", out.Metadata.Created)
        .Str("updated_at", out.Metadata.Updated)
        .error();
  });
  // Several keys differ from the field they fill, such as "active" for IsActive and
  // "vex_longDescription" for LongDescription, so the strings here must follow the service's
  // spelling and not the fields'.
  decoder.Nested("entity", [&out](const nlohmann::json& v) {
    ServiceOfferingEntity& e = out.Entity;
    return json::RecordDecoder(v, "ServiceOfferingEntity")
        .Str("label", e.Label)
        .Str("provider", e.Provider)
        .Str("url", e.URL)
        .Str("info_url", e.InfoURL)
        .Str("documentation_url", e.DocumentURL)
        .StrList("tags", e.Tags)
        .StrList("requires", e.Requires)
        .Str("version", e.Version)
        .Bool("active", e.IsActive)
        .Bool("bindable", e.IsBindable)
        .Bool("plan_updateable", e.IsPlanUpdateable)
        .Str("description", e.Description)
        .Str("vex_longDescription", e.LongDescription)
        .Str("service_broker_guid", e.ServiceBrokerGUID)
        .Str("service_plans_url", e.ServicePlansURL)
        .error();
  });
  return decoder.error();
}

std::unique_ptr<ServiceOfferings> NewServiceOfferings(sdk::plugin::PluginContext& context) {
  return newServiceOfferings(NewConsoleClient(context));
}

std::unique_ptr<ServiceOfferings> newServiceOfferings(Client client) {
  return std::make_unique<serviceOfferings>(std::move(client));
}

}  // namespace plugin::api
