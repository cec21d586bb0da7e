#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/host_json.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::configuration::core_config {
using nlohmann::ordered_json;

nlohmann::ordered_json SKConfigData::JSON() const {
  ordered_json j = ordered_json::object();
  j["ConsoleEndpoint"] = ConsoleEndpoint;
  j["Region"] = Region;
  j["RegionID"] = RegionID;
  j["RegionType"] = RegionType;
  j["IAMEndpoint"] = IAMEndpoint;
  j["IAMID"] = IAMID;
  j["IAMToken"] = IAMToken;
  j["IAMRefreshToken"] = IAMRefreshToken;
  j["Account"] = models::ToJSON(Account);
  j["ResourceGroup"] = models::ToJSON(ResourceGroup);
  if (PluginRepos) {
    ordered_json repos = ordered_json::array();
    for (const models::PluginRepo& r : *PluginRepos) repos.push_back(models::ToJSON(r));
    j["PluginRepos"] = std::move(repos);
  } else {
    j["PluginRepos"] = nullptr;
  }
  j["Locale"] = Locale;
  j["Trace"] = Trace;
  j["ColorEnabled"] = ColorEnabled;
  j["HTTPTimeout"] = HTTPTimeout;
  j["CLIInfoEndpoint"] = CLIInfoEndpoint;
  j["CheckCLIVersionDisabled"] = CheckCLIVersionDisabled;
  j["UsageStatsDisabled"] = UsageStatsDisabled;
  return j;
}

void SKConfigData::RebuildKeyMap() { raw.Assign(JSON()); }

common::Result<std::string> SKConfigData::Marshal() { return common::json::MarshalIndent(JSON()); }

common::Error SKConfigData::Unmarshal(std::string_view bytes) {
  auto parsed = common::json::Parse(bytes);
  if (!parsed) return parsed.error();
  auto nested = [](auto& field) {
    return [&field](const nlohmann::json& v) { return models::FromJSON(v, field); };
  };
  common::Error err =
      common::json::RecordDecoder(*parsed, "SKConfigData")
          .Str("ConsoleEndpoint", ConsoleEndpoint)
          .Str("Region", Region)
          .Str("RegionID", RegionID)
          .Str("RegionType", RegionType)
          .Str("IAMEndpoint", IAMEndpoint)
          .Str("IAMID", IAMID)
          .Str("IAMToken", IAMToken)
          .Str("IAMRefreshToken", IAMRefreshToken)
          .Nested("Account", nested(Account))
          .Nested("ResourceGroup", nested(ResourceGroup))
          .List("PluginRepos", PluginRepos, models::PluginRepo{},
                [](const nlohmann::json& v, models::PluginRepo& r) { return models::FromJSON(v, r); })
          .Str("Locale", Locale)
          .Str("Trace", Trace)
          .Str("ColorEnabled", ColorEnabled)
          .Int("HTTPTimeout", HTTPTimeout)
          .Str("CLIInfoEndpoint", CLIInfoEndpoint)
          .Bool("CheckCLIVersionDisabled", CheckCLIVersionDisabled)
          .Bool("UsageStatsDisabled", UsageStatsDisabled)
          .error();
  if (err) return err;
  KeyMap fresh;
  if (common::Error kerr = fresh.Unmarshal(bytes)) return kerr;
  raw = std::move(fresh);
  return nullptr;
}

}  // namespace sdk::skyloft::configuration::core_config
