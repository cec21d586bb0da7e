#pragma once

#include "sdk/skyloft/configuration/core_config/key_map.h"
#include "sdk/skyloft/configuration/persistor.h"
#include "sdk/skyloft/models/models.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sdk::skyloft::configuration::core_config {

// The host's configuration record. Its file is the JSON object of these
// fields, in this order, every key always written; PluginRepos is null when
// the record holds no list and [] when it holds an empty one.
struct SKConfigData : DataInterface {
  std::string ConsoleEndpoint;
  std::string Region;
  std::string RegionID;
  std::string RegionType;
  std::string IAMEndpoint;
  std::string IAMID;
  std::string IAMToken;
  std::string IAMRefreshToken;
  models::Account Account;
  models::ResourceGroup ResourceGroup;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;
  std::string Locale;
  std::string Trace;
  std::string ColorEnabled;
  std::int64_t HTTPTimeout = 0;
  std::string CLIInfoEndpoint;
  bool CheckCLIVersionDisabled = false;
  bool UsageStatsDisabled = false;

  // Every top-level key of the file; never part of the record's own form.
  KeyMap raw;

  // The record's JSON form, in field order.
  nlohmann::ordered_json JSON() const;
  // Makes the key map hold exactly the record's JSON form.
  void RebuildKeyMap();

  common::Result<std::string> Marshal() override;
  // Decodes the fields (keys matched without regard to letter case, unknown
  // keys ignored, missing keys leave the field) and, when that succeeded,
  // replaces the key map by every key of the file.
  common::Error Unmarshal(std::string_view bytes) override;
  // Whether the key map holds a file this record reads: always, as the file
  // has no versions.
  bool KeyMapIsCurrent() const { return true; }
};

}  // namespace sdk::skyloft::configuration::core_config
