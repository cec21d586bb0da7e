#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace sdk::skyloft::models {

struct Account {
  std::string GUID;
  std::string Name;
  std::string Owner;
};

struct ResourceGroup {
  std::string GUID;
  std::string Name;
  std::string State;
  bool Default = false;
  std::string QuotaID;
};

struct PluginRepo {
  std::string Name;
  std::string URL;
};

struct Region {
  std::string ID;
  std::string Name;
  std::string Type;
};

struct QuotaFields {
  std::string GUID;
  std::string Name;
  std::int64_t MemoryLimitInMB = 0;
  std::int64_t InstanceMemoryLimitInMB = 0;
  int RoutesLimit = 0;
  int ServicesLimit = 0;
  bool NonBasicServicesAllowed = false;
  int AppInstanceLimit = 0;
};

struct OrganizationFields {
  std::string GUID;
  std::string Name;
  QuotaFields QuotaDefinition;
};

struct SpaceFields {
  std::string GUID;
  std::string Name;
  bool AllowSSH = false;
};

// JSON forms of the records that the configuration files hold: objects whose
// keys are the field names in field order, except QuotaFields, whose keys are
// guid (left out when empty), name, memory_limit, instance_memory_limit,
// total_routes, total_services, non_basic_services_allowed and
// app_instance_limit.
nlohmann::ordered_json ToJSON(const Account& v);
nlohmann::ordered_json ToJSON(const ResourceGroup& v);
nlohmann::ordered_json ToJSON(const PluginRepo& v);
nlohmann::ordered_json ToJSON(const QuotaFields& v);
nlohmann::ordered_json ToJSON(const OrganizationFields& v);
nlohmann::ordered_json ToJSON(const SpaceFields& v);

// Fill a record from its JSON form: keys match without regard to letter case,
// unknown keys are ignored, missing keys leave the field as it was. Returns
// the first value of the wrong kind, after decoding the others.
common::Error FromJSON(const nlohmann::json& value, Account& out);
common::Error FromJSON(const nlohmann::json& value, ResourceGroup& out);
common::Error FromJSON(const nlohmann::json& value, PluginRepo& out);
common::Error FromJSON(const nlohmann::json& value, QuotaFields& out);
common::Error FromJSON(const nlohmann::json& value, OrganizationFields& out);
common::Error FromJSON(const nlohmann::json& value, SpaceFields& out);

}  // namespace sdk::skyloft::models
