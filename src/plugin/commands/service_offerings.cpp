/*
 * Lists the public service offerings as one table row each, and as an array of records when JSON
 * is wanted. run checks the login, fetches the list, sets the JSON result and then prints either
 * the table or a notice that nothing was found. The records come from offeringRecord and the flags
 * from boolString, both shared with the command that shows a single offering. The -d option widens
 * the table but does not change the records.
 */
#include "plugin/commands/service_offerings.h"

#include "plugin/commands/guards.h"
#include "plugin/commands/service_offering.h"
#include "plugin/commands/shown.h"
#include "plugin/i18n/t.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;

command::CommandMetadata ServiceOfferings::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "service-offerings",
      .Description = T("View public service offerings on Skyloft"),
      .Usage = "skyloft catalog service-offerings [-d]",
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"d", T("Show the description for each public service offering"), false},
          },
  };
}

sdk::common::Result<ServiceOfferingsOptions> ServiceOfferings::parseArgs(
    const sdk::common::cli::Context& c) const {
  return ServiceOfferingsOptions{.ShowDescription = c.Bool("d")};
}

Error ServiceOfferings::run(const ServiceOfferingsOptions& options) {
  if (Error err = checkLogin(*context_)) return err;
  ui_->Say(T("Listing Skyloft public service offerings..."));

  sdk::common::Result<std::vector<models::ServiceOffering>> offerings = repository_->List();
  // A failed request ends the run before any result is set, so it cannot be mistaken for an empty
  // list.
  if (!offerings) return offerings.error();
  // Comes before the check for an empty list, so a run that finds nothing still reports
  // "service_offerings" as [].
  if (report().JSON()) {
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const models::ServiceOffering& o : *offerings) records.push_back(offeringRecord(o));
    report().SetResult({{"service_offerings", std::move(records)}});
  }
  if (offerings->empty()) {
    ui_->Say(T("No public service offerings were found.") + "\n");
    return nullptr;
  }

  ui_->Ok();
  // Headers and row cells are matched by position: a column added here needs its cell at the same
  // place in the row below. There are eight columns, or ten with -d.
  std::vector<std::string> headers{T("Label"),    T("Provider"),        T("Version"), T("Active"),
                                   T("Bindable"), T("Plan Updateable"), T("Created"), T("Updated")};
  if (options.ShowDescription) {
    headers.push_back(T("Description"));
    headers.push_back(T("Long Description"));
  }
  std::unique_ptr<sdk::skyloft::terminal::Table> table = ui_->Table(std::move(headers));
  for (const models::ServiceOffering& o : *offerings) {
    std::vector<std::string> row{o.Label,
                                 o.Provider,
                                 o.Version,
                                 boolString(o.IsActive),
                                 boolString(o.IsBindable),
                                 boolString(o.IsPlanUpdateable),
                                 o.Created,
                                 o.Updated};
    // Must follow the same condition and order as the two extra headers, or the rows and headers
    // would differ in length.
    if (options.ShowDescription) {
      row.push_back(o.Description);
      row.push_back(o.LongDescription);
    }
    // The whole row is treated at once, so a cell added later is covered too.
    table->Add(shownCells(std::move(row)));
  }
  table->Print();
  ui_->Say("");
  return nullptr;
}

}  // namespace plugin::commands
