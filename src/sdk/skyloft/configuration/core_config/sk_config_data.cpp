#include "sdk/skyloft/configuration/core_config/sk_config_data.h"

#include "sdk/common/json/field_table.h"
#include "sdk/common/json/host_json.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::configuration::core_config {
using nlohmann::ordered_json;

namespace {

constexpr auto kSKFields = [](auto& r, auto&& field) {
  field("ConsoleEndpoint", r.ConsoleEndpoint);
  field("Region", r.Region);
  field("RegionID", r.RegionID);
  field("RegionType", r.RegionType);
  field("IAMEndpoint", r.IAMEndpoint);
  field("IAMID", r.IAMID);
  field("IAMToken", r.IAMToken);
  field("IAMRefreshToken", r.IAMRefreshToken);
  field("Account", r.Account);
  field("ResourceGroup", r.ResourceGroup);
  field("PluginRepos", r.PluginRepos);
  field("Locale", r.Locale);
  field("Trace", r.Trace);
  field("ColorEnabled", r.ColorEnabled);
  field("HTTPTimeout", r.HTTPTimeout);
  field("CLIInfoEndpoint", r.CLIInfoEndpoint);
  field("CheckCLIVersionDisabled", r.CheckCLIVersionDisabled);
  field("UsageStatsDisabled", r.UsageStatsDisabled);
};

}  // namespace

nlohmann::ordered_json SKConfigData::JSON() const { return common::json::EncodeFields(*this, kSKFields); }

void SKConfigData::RebuildKeyMap() { raw.Assign(JSON()); }

common::Result<std::string> SKConfigData::Marshal() { return common::json::MarshalIndent(JSON()); }

common::Error SKConfigData::Unmarshal(std::string_view bytes) {
  auto parsed = common::json::ParseKeeping(bytes);
  if (!parsed) return parsed.error();
  common::Error err = common::json::DecodeFields(*parsed, "SKConfigData", *this, kSKFields);
  if (err && parsed->is_object()) return std::make_shared<RecordValueError>(err->Error());
  if (err) return err;
  KeyMap fresh;
  if (common::Error kerr = fresh.UnmarshalParsed(std::move(*parsed), bytes)) return kerr;
  raw = std::move(fresh);
  return nullptr;
}

}  // namespace sdk::skyloft::configuration::core_config
