/*
 * Converts the model records to and from JSON. One field table per record pairs each key with its
 * member, and both ToJSON and FromJSON pass that table to the shared encoder or decoder, so the
 * two directions cannot drift apart. A new member takes part in the conversion once it is added to
 * its table.
 */
#include "sdk/skyloft/models/models.h"

#include "sdk/common/json/field_table.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::models {
using common::json::DecodeFields;
using common::json::EncodeFields;
using common::json::Omit;
using nlohmann::ordered_json;

namespace {

// The record parameter is auto& so that the same table binds to a const record when encoding and
// to a writable one when decoding. The order of the field calls is the order of the keys written,
// and the strings are the stored format: changing one stops existing files from filling that
// member.
constexpr auto kAccountFields = [](auto& r, auto&& field) {
  field("GUID", r.GUID);
  field("Name", r.Name);
  field("Owner", r.Owner);
};

constexpr auto kResourceGroupFields = [](auto& r, auto&& field) {
  field("GUID", r.GUID);
  field("Name", r.Name);
  field("State", r.State);
  field("Default", r.Default);
  field("QuotaID", r.QuotaID);
};

constexpr auto kPluginRepoFields = [](auto& r, auto&& field) {
  field("Name", r.Name);
  field("URL", r.URL);
};

// These keys differ from the member names, so memory_limit in the file is MemoryLimitInMB here.
constexpr auto kQuotaFields = [](auto& r, auto&& field) {
  field("guid", r.GUID, Omit::WhenEmpty);
  field("name", r.Name);
  field("memory_limit", r.MemoryLimitInMB);
  field("instance_memory_limit", r.InstanceMemoryLimitInMB);
  field("total_routes", r.RoutesLimit);
  field("total_services", r.ServicesLimit);
  field("non_basic_services_allowed", r.NonBasicServicesAllowed);
  field("app_instance_limit", r.AppInstanceLimit);
};

constexpr auto kOrganizationFields = [](auto& r, auto&& field) {
  field("GUID", r.GUID);
  // The nested quota keeps its own key style, giving an object with GUID, Name and a
  // QuotaDefinition that holds name, memory_limit and so on.
  field("Name", r.Name);
  field("QuotaDefinition", r.QuotaDefinition);
};

constexpr auto kSpaceFields = [](auto& r, auto&& field) {
  field("GUID", r.GUID);
  field("Name", r.Name);
  field("AllowSSH", r.AllowSSH);
};

}  // namespace

ordered_json ToJSON(const Account& v) { return EncodeFields(v, kAccountFields); }
ordered_json ToJSON(const ResourceGroup& v) { return EncodeFields(v, kResourceGroupFields); }
ordered_json ToJSON(const PluginRepo& v) { return EncodeFields(v, kPluginRepoFields); }
ordered_json ToJSON(const QuotaFields& v) { return EncodeFields(v, kQuotaFields); }
ordered_json ToJSON(const OrganizationFields& v) { return EncodeFields(v, kOrganizationFields); }
ordered_json ToJSON(const SpaceFields& v) { return EncodeFields(v, kSpaceFields); }

// A returned error does not mean that out is untouched, since the other values are still decoded;
// a caller that needs all or nothing should decode into a copy.
common::Error FromJSON(const nlohmann::json& value, Account& out) {
  return DecodeFields(value, "Account", out, kAccountFields);
}
common::Error FromJSON(const nlohmann::json& value, ResourceGroup& out) {
  return DecodeFields(value, "ResourceGroup", out, kResourceGroupFields);
}
common::Error FromJSON(const nlohmann::json& value, PluginRepo& out) {
  return DecodeFields(value, "PluginRepo", out, kPluginRepoFields);
}
common::Error FromJSON(const nlohmann::json& value, QuotaFields& out) {
  return DecodeFields(value, "QuotaFields", out, kQuotaFields);
}
common::Error FromJSON(const nlohmann::json& value, OrganizationFields& out) {
  return DecodeFields(value, "OrganizationFields", out, kOrganizationFields);
}
common::Error FromJSON(const nlohmann::json& value, SpaceFields& out) {
  return DecodeFields(value, "SpaceFields", out, kSpaceFields);
}

}  // namespace sdk::skyloft::models
