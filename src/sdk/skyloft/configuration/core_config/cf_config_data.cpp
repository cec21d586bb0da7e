#include "sdk/skyloft/configuration/core_config/cf_config_data.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::configuration::core_config {
using nlohmann::ordered_json;

nlohmann::ordered_json CFConfigData::JSON() const {
  ordered_json j = ordered_json::object();
  j["ConfigVersion"] = ConfigVersion;
  j["Target"] = Target;
  j["APIVersion"] = APIVersion;
  j["AuthorizationEndpoint"] = AuthorizationEndpoint;
  j["LoggregatorEndpoint"] = LoggregatorEndpoint;
  j["DopplerEndpoint"] = DopplerEndpoint;
  j["UaaEndpoint"] = UaaEndpoint;
  j["RoutingAPIEndpoint"] = RoutingAPIEndpoint;
  j["AccessToken"] = AccessToken;
  j["RefreshToken"] = RefreshToken;
  j["UAAOAuthClient"] = UAAOAuthClient;
  j["UAAOAuthClientSecret"] = UAAOAuthClientSecret;
  j["SSHOAuthClient"] = SSHOAuthClient;
  j["OrganizationFields"] = models::ToJSON(OrganizationFields);
  j["SpaceFields"] = models::ToJSON(SpaceFields);
  j["SSLDisabled"] = SSLDisabled;
  j["AsyncTimeout"] = AsyncTimeout;
  j["Trace"] = Trace;
  j["ColorEnabled"] = ColorEnabled;
  j["Locale"] = Locale;
  if (PluginRepos) {
    ordered_json repos = ordered_json::array();
    for (const models::PluginRepo& r : *PluginRepos) repos.push_back(models::ToJSON(r));
    j["PluginRepos"] = std::move(repos);
  } else {
    j["PluginRepos"] = nullptr;
  }
  j["MinCLIVersion"] = MinCLIVersion;
  j["MinRecommendedCLIVersion"] = MinRecommendedCLIVersion;
  return j;
}

void CFConfigData::RebuildKeyMap() {
  ConfigVersion = kCFConfigVersion;
  raw.Assign(JSON());
}

common::Result<std::string> CFConfigData::Marshal() {
  ConfigVersion = kCFConfigVersion;
  return common::json::MarshalIndent(JSON());
}

common::Error CFConfigData::Unmarshal(std::string_view bytes) {
  auto parsed = common::json::Parse(bytes);
  if (!parsed) return parsed.error();
  auto nested = [](auto& field) {
    return [&field](const nlohmann::json& v) { return models::FromJSON(v, field); };
  };
  common::Error err =
      common::json::RecordDecoder(*parsed, "CFConfigData")
          .Int("ConfigVersion", ConfigVersion)
          .Str("Target", Target)
          .Str("APIVersion", APIVersion)
          .Str("AuthorizationEndpoint", AuthorizationEndpoint)
          .Str("LoggregatorEndpoint", LoggregatorEndpoint)
          .Str("DopplerEndpoint", DopplerEndpoint)
          .Str("UaaEndpoint", UaaEndpoint)
          .Str("RoutingAPIEndpoint", RoutingAPIEndpoint)
          .Str("AccessToken", AccessToken)
          .Str("RefreshToken", RefreshToken)
          .Str("UAAOAuthClient", UAAOAuthClient)
          .Str("UAAOAuthClientSecret", UAAOAuthClientSecret)
          .Str("SSHOAuthClient", SSHOAuthClient)
          .Nested("OrganizationFields", nested(OrganizationFields))
          .Nested("SpaceFields", nested(SpaceFields))
          .Bool("SSLDisabled", SSLDisabled)
          .UInt("AsyncTimeout", AsyncTimeout)
          .Str("Trace", Trace)
          .Str("ColorEnabled", ColorEnabled)
          .Str("Locale", Locale)
          .List("PluginRepos", PluginRepos, models::PluginRepo{},
                [](const nlohmann::json& v, models::PluginRepo& r) { return models::FromJSON(v, r); })
          .Str("MinCLIVersion", MinCLIVersion)
          .Str("MinRecommendedCLIVersion", MinRecommendedCLIVersion)
          .error();
  if (err) return err;
  if (ConfigVersion == kCFConfigVersion) {
    KeyMap fresh;
    if (common::Error kerr = fresh.Unmarshal(bytes)) return kerr;
    raw = std::move(fresh);
    return nullptr;
  }
  // A file of another version is read as an empty record; it stays on disk
  // as it is until the next write replaces it.
  *this = CFConfigData{};
  return nullptr;
}

}  // namespace sdk::skyloft::configuration::core_config
