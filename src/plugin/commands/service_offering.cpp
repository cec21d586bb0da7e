/*
 * Looks up one service offering by its label and shows it in two forms. run checks the login,
 * fetches the offering, hands its record to the report when JSON is wanted, and then fills table_
 * row by row through the addFieldToTable overloads. The record keeps every field and the raw
 * texts, whereas the table leaves out empty ones and makes control characters visible. boolString
 * and offeringRecord are free functions, so other commands can present offerings the same way.
 */
#include "plugin/commands/service_offering.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/record_values.h"
#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

std::string boolString(bool flag) { return flag ? T("Yes") : T("No"); }

// The insertion order is the order of the keys in the output, because ordered_json does not sort
// them. The keys are never translated, unlike the table's labels.
nlohmann::ordered_json offeringRecord(const models::ServiceOffering& o) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["label"] = textOrNull(o.Label);
  record["provider"] = textOrNull(o.Provider);
  record["version"] = textOrNull(o.Version);
  record["guid"] = textOrNull(o.GUID);
  record["url"] = textOrNull(o.URL);
  record["info_url"] = textOrNull(o.InfoURL);
  record["documentation_url"] = textOrNull(o.DocumentURL);
  record["service_broker_guid"] = textOrNull(o.ServiceBrokerGUID);
  record["service_plans_url"] = textOrNull(o.ServicePlansURL);
  record["created_at"] = textOrNull(o.Created);
  record["updated_at"] = textOrNull(o.Updated);
  // The vectors convert straight to arrays, so an empty list stays [] and does not become null as
  // an empty text does.
  record["tags"] = o.Tags;
  record["requires"] = o.Requires;
  record["active"] = o.IsActive;
  record["bindable"] = o.IsBindable;
  record["plan_updateable"] = o.IsPlanUpdateable;
  record["description"] = textOrNull(o.Description);
  record["long_description"] = textOrNull(o.LongDescription);
  return record;
}

command::CommandMetadata ServiceOffering::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offering",
      .Description = T("View the information of a service offering on Skyloft"),
      .Usage = T("skyloft catalog service-offering SERVICE_OFFERING_LABEL"),
      .Flags = std::nullopt,
  };
}

sdk::common::Result<ServiceOfferingOptions> ServiceOffering::parseArgs(
    const sdk::common::cli::Context& c) const {
  // A wrong argument count comes back as an error here, before run can send a request.
  sdk::common::Result<std::string> label = onlyArgument(c, "SERVICE_OFFERING_LABEL");
  if (!label) return sdk::common::Fail(label.error());
  return ServiceOfferingOptions{.Label = *label};
}

Error ServiceOffering::run(const ServiceOfferingOptions& options) {
  // An Error that tests true is a failure; the check comes first so that nothing is announced or
  // requested without a login.
  if (Error err = checkLogin(*context_)) return err;
  ui_->Say(T("Getting the info of service offering '{{.ServiceOfferingLabel}}'...",
             {{"ServiceOfferingLabel", shownName(options.Label)}}));

  sdk::common::Result<models::ServiceOffering> found = repository_->FindByName(options.Label);
  if (!found) return found.error();
  // Refers into `found`, which lives until run returns.
  const models::ServiceOffering& o = *found;
  // The label and the other texts go in untreated; shown is for the terminal alone.
  if (report().JSON()) report().SetResult({{"service_offering", offeringRecord(o)}});

  ui_->Ok();
  // Has to be set before the first addFieldToTable call, as the overloads use table_ without a
  // null check. The two empty headers stand for the label and value columns.
  table_ = ui_->Table({"", ""});
  addFieldToTable(T("Label:"), o.Label);
  addFieldToTable(T("Provider:"), o.Provider);
  addFieldToTable(T("Version:"), o.Version);
  addFieldToTable(T("GUID:"), o.GUID);
  addFieldToTable(T("URL:"), o.URL);
  addFieldToTable(T("Info URL:"), o.InfoURL);
  addFieldToTable(T("Documentation URL:"), o.DocumentURL);
  addFieldToTable(T("Service Broker GUID:"), o.ServiceBrokerGUID);
  addFieldToTable(T("Service Plans URL:"), o.ServicePlansURL);
  addFieldToTable(T("Created:"), o.Created);
  addFieldToTable(T("Updated:"), o.Updated);
  addFieldToTable(T("Tags:"), o.Tags);
  addFieldToTable(T("Requires:"), o.Requires);
  addFieldToTable(T("Active:"), o.IsActive);
  addFieldToTable(T("Bindable:"), o.IsBindable);
  addFieldToTable(T("Plan Updateable:"), o.IsPlanUpdateable);
  addFieldToTable(T("Description:"), o.Description);
  addFieldToTable(T("Long Description:"), o.LongDescription);
  table_->Print();
  ui_->Say("");
  return nullptr;
}

void ServiceOffering::addFieldToTable(const std::string& label, const std::string& value) {
  if (!value.empty()) table_->Add({label, shown(value)});
}

void ServiceOffering::addFieldToTable(const std::string& label, const std::vector<std::string>& value) {
  if (value.empty()) return;
  // front() needs the emptiness check above. {"a", "b", "c"} becomes "a, b, c", and a single
  // element gets no separator.
  std::string joined = value.front();
  for (size_t i = 1; i < value.size(); ++i) joined += ", " + value[i];
  table_->Add({label, shown(joined)});
}

// Pass texts as std::string: a string literal as the value would choose this overload, since a
// pointer converts to bool ahead of any conversion to std::string, and the row would read "Yes".
void ServiceOffering::addFieldToTable(const std::string& label, bool value) {
  table_->Add({label, boolString(value)});
}

}  // namespace plugin::commands
