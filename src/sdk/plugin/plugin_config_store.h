#pragma once

#include "sdk/common/error.h"
#include "sdk/platform/shared_mutex.h"
#include "sdk/plugin/plugin_config.h"
#include "sdk/skyloft/configuration/persistor.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::plugin {

// A getter found a value of another kind under its key. Its text is
// "plugin config: invalid type of value for key '<key>', expected type
// <expected>, but got <kind of the stored value>".
class PluginConfigTypeError : public common::ErrorValue {
 public:
  PluginConfigTypeError(std::string key, std::string expectedType, const nlohmann::json& value);
  std::string Error() const override;

  const std::string& Key() const { return key_; }
  const std::string& ExpectedType() const { return expectedType_; }
  const nlohmann::json& Value() const { return *value_; }

 private:
  std::string key_;
  std::string expectedType_;
  std::shared_ptr<const nlohmann::json> value_;
};

// One plug-in's settings, kept as a JSON object in one file. The file is read
// on the first operation of any kind (a missing or undecodable file is then
// written as the settings held: {}); a failure of that first read stops the
// process with the error's text on standard error and exit status 1. From
// then on the settings in memory are the truth, and every change rewrites the
// whole file with its keys sorted. Numbers are kept as 64-bit reals. A
// setting whose value the JSON reader does not hold exactly (nested too
// deep, or a number that a 64-bit real would change) keeps its text, which
// every rewrite writes back as it was (as it does the text of a value that
// re-indenting would make much larger, KeepGrowingValuesAsText); it reads as the value the reader makes
// of that text, or, where there is none, as a value of no kind a getter
// converts.
class pluginConfig : public PluginConfig {
 public:
  explicit pluginConfig(std::shared_ptr<skyloft::configuration::Persistor> persistor);
  ~pluginConfig() override;

  common::Error Erase(std::string_view key) override;
  bool Exists(std::string_view key) override;
  nlohmann::json Get(std::string_view key) override;
  common::Result<bool> GetBool(std::string_view key) override;
  common::Result<bool> GetBoolWithDefault(std::string_view key, bool def) override;
  common::Result<double> GetFloat(std::string_view key) override;
  common::Result<std::vector<double>> GetFloatSlice(std::string_view key) override;
  common::Result<double> GetFloatWithDefault(std::string_view key, double def) override;
  common::Result<std::int64_t> GetInt(std::string_view key) override;
  common::Result<std::vector<std::int64_t>> GetIntSlice(std::string_view key) override;
  common::Result<std::int64_t> GetIntWithDefault(std::string_view key, std::int64_t def) override;
  common::Result<std::string> GetString(std::string_view key) override;
  common::Result<nlohmann::json> GetStringMap(std::string_view key) override;
  common::Result<std::map<std::string, std::string>> GetStringMapString(
      std::string_view key) override;
  common::Result<std::vector<std::string>> GetStringSlice(std::string_view key) override;
  common::Result<std::string> GetStringWithDefault(std::string_view key,
                                                             std::string_view def) override;
  nlohmann::json GetWithDefault(std::string_view key, const nlohmann::json& def) override;
  common::Error Set(std::string_view key, const nlohmann::json& value) override;
  common::Error SetMany(const nlohmann::json& values) override;
  common::Error EraseMany(const std::vector<std::string>& keys) override;

  // The stored list (a JSON array): an empty one when the key holds no
  // value, a type error when it holds a value of another kind.
  common::Result<nlohmann::json> GetSlice(std::string_view key);

 private:
  void init();
  template <typename F>
  common::Error write(F&& change);

  std::once_flag initOnce_;
  platform::SharedMutex lock_;
  std::unique_ptr<nlohmann::json> data_;
  std::shared_ptr<skyloft::configuration::Persistor> persistor_;
};

// The settings store over a persistor, or over a file path.
std::unique_ptr<PluginConfig> NewPluginConfig(std::shared_ptr<skyloft::configuration::Persistor> persistor);
std::unique_ptr<PluginConfig> NewPluginConfig(const std::string& path);

}  // namespace sdk::plugin
