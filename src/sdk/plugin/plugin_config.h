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
// because of the file: a value of the wrong kind gives the default (or zero,
// empty list, empty map) with a PluginConfigTypeError.
class PluginConfig {
 public:
  virtual ~PluginConfig() = default;

  virtual common::Error Erase(std::string_view key) = 0;
  virtual bool Exists(std::string_view key) = 0;
  virtual nlohmann::json Get(std::string_view key) = 0;
  virtual std::pair<bool, common::Error> GetBool(std::string_view key) = 0;
  virtual std::pair<bool, common::Error> GetBoolWithDefault(std::string_view key, bool def) = 0;
  virtual std::pair<double, common::Error> GetFloat(std::string_view key) = 0;
  virtual std::pair<std::vector<double>, common::Error> GetFloatSlice(std::string_view key) = 0;
  virtual std::pair<double, common::Error> GetFloatWithDefault(std::string_view key, double def) = 0;
  virtual std::pair<std::int64_t, common::Error> GetInt(std::string_view key) = 0;
  virtual std::pair<std::vector<std::int64_t>, common::Error> GetIntSlice(std::string_view key) = 0;
  virtual std::pair<std::int64_t, common::Error> GetIntWithDefault(std::string_view key,
                                                                   std::int64_t def) = 0;
  virtual std::pair<std::string, common::Error> GetString(std::string_view key) = 0;
  virtual std::pair<nlohmann::json, common::Error> GetStringMap(std::string_view key) = 0;
  virtual std::pair<std::map<std::string, std::string>, common::Error> GetStringMapString(
      std::string_view key) = 0;
  virtual std::pair<std::vector<std::string>, common::Error> GetStringSlice(std::string_view key) = 0;
  virtual std::pair<std::string, common::Error> GetStringWithDefault(std::string_view key,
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
