#pragma once

#include "plugin/api/service_offerings.h"
#include "plugin/command/repository_command.h"
#include "plugin/models/service_offering.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plugin::commands {

// The translation of "Yes" for true and of "No" for false.
std::string boolString(bool flag);

// An offering's record in the JSON document, every field in the order the
// show command lists them: texts as the service gave them (null when
// empty), the timestamps as created_at and updated_at, tags and requires as
// arrays (empty when none), the three flags as booleans.
nlohmann::ordered_json offeringRecord(const models::ServiceOffering& o);

struct ServiceOfferingOptions {
  std::string Label;

  bool operator==(const ServiceOfferingOptions&) const = default;
};

// service-offering: shows one offering, found by its label, as a two-column
// table of the fields that have a value.
class ServiceOffering : public command::RepositoryCommand<ServiceOfferingOptions, api::ServiceOfferings> {
 public:
  ServiceOffering() : RepositoryCommand(api::NewServiceOfferings) {}
  // Setup builds the repository with `factory` instead of the console client.
  explicit ServiceOffering(Factory factory) : RepositoryCommand(std::move(factory)) {}

  command::CommandMetadata GetMetadata() override;
  // Exactly one argument, the label.
  sdk::common::Result<ServiceOfferingOptions> parseArgs(const sdk::common::cli::Context& c) const override;
  sdk::common::Error run(const ServiceOfferingOptions& options) override;

 private:
  // One row of label and value: none for an empty text or an empty list
  // (elements joined by ", "), always one for a boolean.
  void addFieldToTable(const std::string& label, const std::string& value);
  void addFieldToTable(const std::string& label, const std::vector<std::string>& value);
  void addFieldToTable(const std::string& label, bool value);

  std::unique_ptr<sdk::skyloft::terminal::Table> table_;
};

}  // namespace plugin::commands
