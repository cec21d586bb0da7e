#include "sdk/skyloft/configuration/core_config/cf_config_data.h"

#include "sdk/common/json/field_table.h"
#include "sdk/common/json/host_json.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::configuration::core_config {
using nlohmann::ordered_json;

namespace {

// Encoding and decoding both walk this table, so a key renamed or left out here changes what is
// written and what is read at once. The order of the calls is the order of the keys in the file.
constexpr auto kCFFields = [](auto& r, auto&& field) {
  field("ConfigVersion", r.ConfigVersion);
  field("Target", r.Target);
  field("APIVersion", r.APIVersion);
  field("AuthorizationEndpoint", r.AuthorizationEndpoint);
  field("LoggregatorEndpoint", r.LoggregatorEndpoint);
  field("DopplerEndpoint", r.DopplerEndpoint);
  field("UaaEndpoint", r.UaaEndpoint);
  field("RoutingAPIEndpoint", r.RoutingAPIEndpoint);
  field("AccessToken", r.AccessToken);
  field("RefreshToken", r.RefreshToken);
  field("UAAOAuthClient", r.UAAOAuthClient);
  field("UAAOAuthClientSecret", r.UAAOAuthClientSecret);
  field("SSHOAuthClient", r.SSHOAuthClient);
  field("OrganizationFields", r.OrganizationFields);
  field("SpaceFields", r.SpaceFields);
  field("SSLDisabled", r.SSLDisabled);
  field("AsyncTimeout", r.AsyncTimeout);
  field("Trace", r.Trace);
  field("ColorEnabled", r.ColorEnabled);
  field("Locale", r.Locale);
  field("PluginRepos", r.PluginRepos);
  field("MinCLIVersion", r.MinCLIVersion);
  field("MinRecommendedCLIVersion", r.MinRecommendedCLIVersion);
};

}  // namespace

nlohmann::ordered_json CFConfigData::JSON() const { return common::json::EncodeFields(*this, kCFFields); }

// The stamp has to come before JSON() runs, because the encoding copies ConfigVersion: a fresh
// record holds 0, and a key map built from that would be discarded as another version on the next
// load.
void CFConfigData::RebuildKeyMap() {
  ConfigVersion = kCFConfigVersion;
  raw.Assign(JSON());
}

common::Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCFConfigVersion;
  return common::json::MarshalIndent(JSON());
}

common::Error CFConfigData::Unmarshal(std::string_view bytes) {
  auto parsed = common::json::ParseKeeping(bytes);
  if (!parsed) return parsed.error();
  if (parsed->is_object()) {
    // The version first: a file of another version is not this record's to
    // judge, whatever its other keys hold.
    int version = 0;
    if (common::json::RecordDecoder(*parsed, "CFConfigData").Int("ConfigVersion", version).error() ||
        version != kCFConfigVersion) {
      *this = CFConfigData{};
      return nullptr;
    }
    if (common::Error err = common::json::DecodeFields(*parsed, "CFConfigData", *this, kCFFields)) {
      return std::make_shared<RecordValueError>(err->Error());
    }
    KeyMap fresh;
    if (common::Error kerr = fresh.UnmarshalParsed(std::move(*parsed), bytes)) return kerr;
    raw = std::move(fresh);
    return nullptr;
  }
  // Not an object: null decodes to nothing (a record of no version, read as
  // empty), any other value is an error.
  if (common::Error err = common::json::DecodeFields(*parsed, "CFConfigData", *this, kCFFields)) return err;
  *this = CFConfigData{};
  return nullptr;
}

}  // namespace sdk::skyloft::configuration::core_config
