#pragma once

#include "sdk/common/error.h"
#include "sdk/skyloft/configuration/core_config/settings_table.h"
#include "sdk/skyloft/configuration/persistor.h"
#include "sdk/skyloft/models/models.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdk::skyloft::configuration::core_config {

// Receives load and save errors of the configuration files.
using ErrorHandler = std::function<void(const common::Error&)>;

// A handler for a repository opened before it is known where its errors
// should go: it keeps the first error it is given until Forward names the
// handler, then passes the kept error and every later one there.
class HeldErrors {
 public:
  HeldErrors();
  ErrorHandler Handler() const;
  void Forward(ErrorHandler target);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Read access to the host's configuration file and the Cloud Foundry
// configuration file. Every operation copies values out.
class Reader {
 public:
  virtual ~Reader() = default;

  // The settings of settings_table.h, each one field of the file its table
  // names.
#define CORE_CONFIG_READ_OPERATION(type, read, change, field, path) virtual type read() = 0;
  CORE_CONFIG_SETTINGS(CORE_CONFIG_READ_OPERATION)
#undef CORE_CONFIG_READ_OPERATION

  // Host file.
  virtual std::vector<models::PluginRepo> PluginRepos() = 0;
  virtual models::Region Region() = 0;
  virtual std::string CLIInfoEndpoint() = 0;
  virtual std::string CloudName() = 0;
  virtual std::string CloudType() = 0;
  virtual std::string IAMID() = 0;
  virtual std::string INFAccountID() = 0;
  virtual bool HasAccount() = 0;
  virtual bool HasResourceGroup() = 0;
  virtual std::pair<models::PluginRepo, bool> PluginRepo(const std::string& name) = 0;

  // Cloud Foundry file.
  virtual bool HasAPIEndpoint() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool HasOrganization() = 0;
  virtual bool HasSpace() = 0;
  virtual std::string Username() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
};

// Reader plus every change; each change rewrites the file it touches.
class ReadWriter : public Reader {
 public:
  // The settings of settings_table.h; a shared setting is set in both
  // files, the host file first.
#define CORE_CONFIG_CHANGE_OPERATION(type, read, change, field, path) \
  virtual void change(SettingArg<type> value) = 0;
  CORE_CONFIG_SETTINGS(CORE_CONFIG_CHANGE_OPERATION)
#undef CORE_CONFIG_CHANGE_OPERATION

  // Host file.
  virtual void SetRegion(const models::Region& region) = 0;
  // Both IAM tokens in one write, as SetIAMToken and SetIAMRefreshToken
  // would leave the file.
  virtual void SetIAMTokens(const std::string& token, const std::string& refreshToken) = 0;
  virtual void SetPluginRepo(const models::PluginRepo& repo) = 0;
  virtual void UnSetPluginRepo(const std::string& repo_name) = 0;
  virtual void SetCLIInfoEndpoint(const std::string& endpoint) = 0;

  // Both files.
  // The Cloud Foundry session first, then the host one.
  virtual void ClearSession() = 0;
  // The Cloud Foundry API endpoint set to "", then the host API cache cleared.
  virtual void ClearAPIInfo() = 0;

  // Cloud Foundry file.
  // Both UAA tokens in one write, as SetUAAToken and SetUAARefreshToken
  // would leave the file.
  virtual void SetUAATokens(const std::string& token, const std::string& refreshToken) = 0;
};

// Each of the two files is loaded on the first operation that touches it;
// load and save errors go to the handler, never back to the caller.

// The repository over the default file locations.
std::shared_ptr<ReadWriter> NewCoreConfig(ErrorHandler handler);
// The repository over the two given paths (Cloud Foundry file first).
std::shared_ptr<ReadWriter> NewCoreConfigFromPath(const std::string& cf_path, const std::string& sk_path,
                                                  ErrorHandler handler);
// The repository over the two given stores (Cloud Foundry file first); the
// same handler serves both.
std::shared_ptr<ReadWriter> NewCoreConfigFromPersistor(std::shared_ptr<Persistor> cf_persistor,
                                                       std::shared_ptr<Persistor> sk_persistor,
                                                       ErrorHandler handler);

}  // namespace sdk::skyloft::configuration::core_config
