#pragma once

#include "sdk/common/error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::plugin {

// Typed access to one plug-in's own settings file. A getter never fails
// because of the file: a missing value gives the default (or zero, empty
// list, empty map), a value of the wrong kind a PluginConfigTypeError (a
// caller that wants the default then takes `value_or`).
class PluginConfig {
 public:
  virtual ~PluginConfig() = default;

  virtual common::Error Erase(std::string_view key) = 0;
  virtual bool Exists(std::string_view key) = 0;
  virtual nlohmann::json Get(std::string_view key) = 0;
  virtual common::Result<bool> GetBool(std::string_view key) = 0;
  virtual common::Result<bool> GetBoolWithDefault(std::string_view key, bool def) = 0;
  virtual common::Result<double> GetFloat(std::string_view key) = 0;
  virtual common::Result<std::vector<double>> GetFloatSlice(std::string_view key) = 0;
  virtual common::Result<double> GetFloatWithDefault(std::string_view key, double def) = 0;
  virtual common::Result<std::int64_t> GetInt(std::string_view key) = 0;
  virtual common::Result<std::vector<std::int64_t>> GetIntSlice(std::string_view key) = 0;
  virtual common::Result<std::int64_t> GetIntWithDefault(std::string_view key,
                                                                   std::int64_t def) = 0;
  virtual common::Result<std::string> GetString(std::string_view key) = 0;
  virtual common::Result<nlohmann::json> GetStringMap(std::string_view key) = 0;
  virtual common::Result<std::map<std::string, std::string>> GetStringMapString(
      std::string_view key) = 0;
  virtual common::Result<std::vector<std::string>> GetStringSlice(std::string_view key) = 0;
  virtual common::Result<std::string> GetStringWithDefault(std::string_view key,
                                                                     std::string_view def) = 0;
  virtual nlohmann::json GetWithDefault(std::string_view key, const nlohmann::json& def) = 0;
  virtual common::Error Set(std::string_view key, const nlohmann::json& value) = 0;

  // Stores every member of a JSON object under its key, in one write, so
  // that settings that belong together are never stored half-changed.
  virtual common::Error SetMany(const nlohmann::json& values) = 0;
  // Removes every key given, in one write.
  virtual common::Error EraseMany(const std::vector<std::string>& keys) = 0;
};

}  // namespace sdk::plugin
