#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plugin::models {

struct Visibility {
  std::string Orgnization;  // "organization_name"
};

// The checked view of a user's service broker JSON. Only the checks use it;
// the service receives the user's object as written.
struct ServiceBrokerParams {
  std::string Name;                                     // "name"
  std::string URL;                                      // "broker_url"
  std::string AuthUsername;                             // "auth_username"
  std::string AuthPassword;                             // "auth_password"
  std::string Organization;                             // "owningOrganization"
  bool IgnoreVisibilities = false;                      // "ignoreVisibilities"
  std::optional<std::vector<Visibility>> Visibilities;  // "visibilities"
};

// Decodes the JSON text into the record: keys matched without regard to
// letter case (an exact match wins), unknown keys ignored, the literal null
// giving an empty record. Errors: malformed JSON, text after the value, a
// value that is not an object, a value of the wrong kind for a field; the
// text is the decoder's description.
sdk::common::Result<ServiceBrokerParams> DecodeServiceBrokerParams(std::string_view text);

// The same from a value already read (sdk::common::json::RawDocument's):
// only the decoder's errors.
sdk::common::Result<ServiceBrokerParams> DecodeServiceBrokerParams(const nlohmann::json& value);

}  // namespace plugin::models
