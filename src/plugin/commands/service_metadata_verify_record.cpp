/*
 * Builds the JSON form of the verification results from the inside out: a finding goes into its
 * service's record, and the service records go into the document's list. Names, kinds and IDs are
 * stored as the catalog gave them, while the message is the terminal text without its colours.
 */
#include "plugin/commands/service_metadata_verify_record.h"

#include "plugin/commands/service_metadata_verify_print.h"
#include "sdk/skyloft/terminal/color.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace plugin::commands {

using nlohmann::ordered_json;

// Copies the identifying fields, so the result stays usable after the service entry and its
// children are gone.
VerifiedService VerifiedService::Of(const models::Entry& service, ServiceVerdict verdict) {
  return {service.ID, service.Name, service.Kind, service.Metadata.RCCompatible, std::move(verdict)};
}

ordered_json findingRecord(const Violation& violation) {
  ordered_json record = ordered_json::object();
  switch (violation.Broken) {
    case Violation::Rule::InconsistentWithParent:
      record["rule"] = "inconsistent_with_parent";
      break;
    case Violation::Rule::MixedLocation:
      record["rule"] = "mixed_location";
      break;
  }
  // Reusing violationText keeps the wording equal to the terminal's, translation included; control
  // characters in the name therefore appear here in visible form, unlike in "entry" or "location".
  record["message"] = sdk::skyloft::terminal::Decolorize(violationText(violation));
  const bool located = violation.Broken == Violation::Rule::MixedLocation;
  // A default-constructed ordered_json is null. The braced list of pairs that each start with a
  // string becomes an object, such as {"kind": "plan", "name": "lite"}.
  record["entry"] =
      located ? ordered_json() : ordered_json{{"kind", violation.Type}, {"name", violation.Name}};
  record["location"] = located ? ordered_json(violation.Name) : ordered_json();
  return record;
}

ordered_json verifiedServiceRecord(const VerifiedService& service) {
  ordered_json record = ordered_json::object();
  record["id"] = service.ID;
  record["name"] = service.Name;
  record["kind"] = service.Kind;
  record["rc_compatible"] = service.RCCompatible;
  record["result"] = service.Verdict.violation ? "fail" : "pass";
  record["hybrid"] = service.Verdict.hybrid;
  ordered_json findings = ordered_json::array();
  // The verdict carries at most one violation, so the array has zero or one element.
  if (service.Verdict.violation) findings.push_back(findingRecord(*service.Verdict.violation));
  record["findings"] = std::move(findings);
  return record;
}

ordered_json verificationRecord(const std::vector<VerifiedService>& services, bool failed) {
  ordered_json list = ordered_json::array();
  for (const VerifiedService& s : services) list.push_back(verifiedServiceRecord(s));
  ordered_json record = ordered_json::object();
  // Taken from `failed` and not worked out from the services, since a run can fail although each
  // service listed passed.
  record["result"] = failed ? "fail" : "pass";
  record["services"] = std::move(list);
  return record;
}

}  // namespace plugin::commands
