#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace plugin::models {

// A service broker as the commands show it, whichever back end answered.
struct ServiceBroker {
  std::string Name;
  std::string Creator;
  std::string Organization;

  bool operator==(const ServiceBroker&) const = default;
};

struct CreatedBy {
  std::string UserName;  // "user_name"
  std::string UserID;    // "user_id"
  std::string ClientID;  // "client_id"
};

// The BSS catalog API's answer for one broker.
struct BSSServiceBroker {
  std::string Name;             // "name"
  models::CreatedBy CreatedBy;  // "created_by"
  std::string OrgName;          // "owningOrganization"
  std::string OrgID;            // "owningOrgId"

  // Creator "user_name(user_id)", or the client ID when there is no user
  // name; organization "owningOrganization(owningOrgId)", or empty when
  // there is no organization name.
  ServiceBroker ToServiceBroker() const;
};

// The console API's answer for one broker.
struct ConsoleServiceBroker {
  std::string Name;          // "name"
  std::string CreatorID;     // "creatorId"
  std::string Organization;  // "owningOrg"
  bool Exists = false;       // "broker_exists"

  ServiceBroker ToServiceBroker() const { return {Name, CreatorID, Organization}; }
};

// The answer of a broker create or update, in both dialects.
struct WarningResponse {
  std::vector<std::string> Warnings;  // "warnings"; null or missing: none
};

// Decoders for the answers above: keys matched without regard to letter
// case, unknown keys ignored, the first value of a wrong kind reported.
sdk::common::Error DecodeBSSServiceBroker(const nlohmann::json& value, BSSServiceBroker& out);
sdk::common::Error DecodeConsoleServiceBroker(const nlohmann::json& value, ConsoleServiceBroker& out);
sdk::common::Error DecodeWarningResponse(const nlohmann::json& value, WarningResponse& out);

}  // namespace plugin::models
