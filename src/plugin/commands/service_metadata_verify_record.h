#pragma once

#include "plugin/commands/service_metadata_verify_rules.h"
#include "plugin/models/entry.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace plugin::commands {

// What service-metadata-verify found, as the JSON document gives it to a
// pipeline that gates on it.

// One verified service: what identifies it and its verdict.
struct VerifiedService {
  std::string ID;
  std::string Name;
  std::string Kind;
  bool RCCompatible = false;
  ServiceVerdict Verdict;

  static VerifiedService Of(const models::Entry& service, ServiceVerdict verdict);
};

// {"rule", "message", "entry", "location"}: the rule broken
// ("inconsistent_with_parent" or "mixed_location"), the message the
// terminal shows without colours, the entry involved ({"kind", "name"}, for
// an RC-compatible entry below a parent that is not) and the location (for
// two broker types in one location); the one that does not apply is null.
nlohmann::ordered_json findingRecord(const Violation& violation);

// {"id", "name", "kind", "rc_compatible", "result", "hybrid", "findings"}:
// result "pass" or "fail"; findings holds the violation of a failing
// service, and is empty for one that passes (hybrid or not).
nlohmann::ordered_json verifiedServiceRecord(const VerifiedService& service);

// {"result", "services"}: "fail" when `failed` (a service failed, or the run
// ended with an error), else "pass"; the services in the order verified.
nlohmann::ordered_json verificationRecord(const std::vector<VerifiedService>& services, bool failed);

}  // namespace plugin::commands
