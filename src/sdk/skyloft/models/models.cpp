#include "sdk/skyloft/models/models.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::models {
using common::json::RecordDecoder;
using nlohmann::ordered_json;

ordered_json ToJSON(const Account& v) {
  ordered_json j = ordered_json::object();
  j["GUID"] = v.GUID;
  j["Name"] = v.Name;
  j["Owner"] = v.Owner;
  return j;
}

ordered_json ToJSON(const ResourceGroup& v) {
  ordered_json j = ordered_json::object();
  j["GUID"] = v.GUID;
  j["Name"] = v.Name;
  j["State"] = v.State;
  j["Default"] = v.Default;
  j["QuotaID"] = v.QuotaID;
  return j;
}

ordered_json ToJSON(const PluginRepo& v) {
  ordered_json j = ordered_json::object();
  j["Name"] = v.Name;
  j["URL"] = v.URL;
  return j;
}

ordered_json ToJSON(const QuotaFields& v) {
  ordered_json j = ordered_json::object();
  if (!v.GUID.empty()) j["guid"] = v.GUID;
  j["name"] = v.Name;
  j["memory_limit"] = v.MemoryLimitInMB;
  j["instance_memory_limit"] = v.InstanceMemoryLimitInMB;
  j["total_routes"] = v.RoutesLimit;
  j["total_services"] = v.ServicesLimit;
  j["non_basic_services_allowed"] = v.NonBasicServicesAllowed;
  j["app_instance_limit"] = v.AppInstanceLimit;
  return j;
}

ordered_json ToJSON(const OrganizationFields& v) {
  ordered_json j = ordered_json::object();
  j["GUID"] = v.GUID;
  j["Name"] = v.Name;
  j["QuotaDefinition"] = ToJSON(v.QuotaDefinition);
  return j;
}

ordered_json ToJSON(const SpaceFields& v) {
  ordered_json j = ordered_json::object();
  j["GUID"] = v.GUID;
  j["Name"] = v.Name;
  j["AllowSSH"] = v.AllowSSH;
  return j;
}

common::Error FromJSON(const nlohmann::json& value, Account& out) {
  return RecordDecoder(value, "Account")
      .Str("GUID", out.GUID)
      .Str("Name", out.Name)
      .Str("Owner", out.Owner)
      .error();
}

common::Error FromJSON(const nlohmann::json& value, ResourceGroup& out) {
  return RecordDecoder(value, "ResourceGroup")
      .Str("GUID", out.GUID)
      .Str("Name", out.Name)
      .Str("State", out.State)
      .Bool("Default", out.Default)
      .Str("QuotaID", out.QuotaID)
      .error();
}

common::Error FromJSON(const nlohmann::json& value, PluginRepo& out) {
  return RecordDecoder(value, "PluginRepo").Str("Name", out.Name).Str("URL", out.URL).error();
}

common::Error FromJSON(const nlohmann::json& value, QuotaFields& out) {
  return RecordDecoder(value, "QuotaFields")
      .Str("guid", out.GUID)
      .Str("name", out.Name)
      .Int("memory_limit", out.MemoryLimitInMB)
      .Int("instance_memory_limit", out.InstanceMemoryLimitInMB)
      .Int("total_routes", out.RoutesLimit)
      .Int("total_services", out.ServicesLimit)
      .Bool("non_basic_services_allowed", out.NonBasicServicesAllowed)
      .Int("app_instance_limit", out.AppInstanceLimit)
      .error();
}

common::Error FromJSON(const nlohmann::json& value, OrganizationFields& out) {
  return RecordDecoder(value, "OrganizationFields")
      .Str("GUID", out.GUID)
      .Str("Name", out.Name)
      .Nested("QuotaDefinition", [&](const nlohmann::json& v) { return FromJSON(v, out.QuotaDefinition); })
      .error();
}

common::Error FromJSON(const nlohmann::json& value, SpaceFields& out) {
  return RecordDecoder(value, "SpaceFields")
      .Str("GUID", out.GUID)
      .Str("Name", out.Name)
      .Bool("AllowSSH", out.AllowSSH)
      .error();
}

}  // namespace sdk::skyloft::models
