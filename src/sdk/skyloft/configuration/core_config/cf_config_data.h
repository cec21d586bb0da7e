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

// The version of the Cloud Foundry file format that is read and written.
inline constexpr int kCFConfigVersion = 3;

// The Cloud Foundry configuration record, shared with the Cloud Foundry
// command-line tool. Its file is the JSON object of these fields, in this
// order, every key always written (the quota's guid only when set).
struct CFConfigData : DataInterface {
  int ConfigVersion = 0;
  std::string Target;
  std::string APIVersion;
  std::string AuthorizationEndpoint;
  std::string LoggregatorEndpoint;
  std::string DopplerEndpoint;
  std::string UaaEndpoint;
  std::string RoutingAPIEndpoint;
  std::string AccessToken;
  std::string RefreshToken;
  std::string UAAOAuthClient;
  std::string UAAOAuthClientSecret;
  std::string SSHOAuthClient;
  models::OrganizationFields OrganizationFields;
  models::SpaceFields SpaceFields;
  bool SSLDisabled = false;
  std::uint64_t AsyncTimeout = 0;
  std::string Trace;
  std::string ColorEnabled;
  std::string Locale;
  std::optional<std::vector<models::PluginRepo>> PluginRepos;
  std::string MinCLIVersion;
  std::string MinRecommendedCLIVersion;

  // Every top-level key of the file; never part of the record's own form.
  KeyMap raw;

  // The record's JSON form, in field order.
  nlohmann::ordered_json JSON() const;
  // Marks the record as of the current version and makes the key map hold
  // exactly its JSON form, so that a file written from the key map is one
  // that the next load accepts.
  void RebuildKeyMap();

  // Sets ConfigVersion to the current version, then encodes.
  common::Result<std::string> Marshal() override;
  // Decodes the fields; a file of the current version also replaces the key
  // map, a file of any other version makes the record empty (not an error).
  common::Error Unmarshal(std::string_view bytes) override;
  // Whether the key map holds a file of the current version (after
  // Unmarshal: whether the file read was one).
  bool KeyMapIsCurrent() const { return ConfigVersion == kCFConfigVersion; }
};

}  // namespace sdk::skyloft::configuration::core_config
