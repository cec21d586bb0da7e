#pragma once

#include "sdk/skyloft/configuration/core_config/cf_config_repository.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "sdk/skyloft/configuration/core_config/sk_config_repository.h"

#include <memory>

namespace sdk::skyloft::configuration::core_config {

// Both configuration files behind one ReadWriter: each operation goes to the
// repository that owns the value. Colour, trace and locale are read from the
// host file and set in both (host file first). An operation that touches
// both files takes their locks one after the other, never both at once.
class configRepository : public ReadWriter {
 public:
  configRepository(std::unique_ptr<cfConfigRepository> cf, std::unique_ptr<skConfigRepository> sk)
      : cfConfigRepository_(std::move(cf)), skConfigRepository_(std::move(sk)) {}

  // The rows of the setting table, each to the repository of its file.
#define CORE_CONFIG_TO_HOST_FILE(type, read, change, field, path) \
  type read() override { return skConfigRepository_->read(); }    \
  void change(SettingArg<type> value) override { skConfigRepository_->change(value); }
#define CORE_CONFIG_TO_BOTH_FILES(type, read, change, field, path) \
  type read() override { return skConfigRepository_->read(); }     \
  void change(SettingArg<type> value) override {                   \
    skConfigRepository_->change(value);                            \
    cfConfigRepository_->change(value);                            \
  }
#define CORE_CONFIG_TO_CF_FILE(type, read, change, field, path) \
  type read() override { return cfConfigRepository_->read(); }  \
  void change(SettingArg<type> value) override { cfConfigRepository_->change(value); }
  CORE_CONFIG_HOST_SETTINGS(CORE_CONFIG_TO_HOST_FILE)
  CORE_CONFIG_SHARED_SETTINGS(CORE_CONFIG_TO_BOTH_FILES)
  CORE_CONFIG_CF_SETTINGS(CORE_CONFIG_TO_CF_FILE)
#undef CORE_CONFIG_TO_HOST_FILE
#undef CORE_CONFIG_TO_BOTH_FILES
#undef CORE_CONFIG_TO_CF_FILE

  std::vector<models::PluginRepo> PluginRepos() override { return skConfigRepository_->PluginRepos(); }
  models::Region Region() override { return skConfigRepository_->Region(); }
  std::string CLIInfoEndpoint() override { return skConfigRepository_->CLIInfoEndpoint(); }
  std::string CloudName() override { return skConfigRepository_->CloudName(); }
  std::string CloudType() override { return skConfigRepository_->CloudType(); }
  std::string IAMID() override { return skConfigRepository_->IAMID(); }
  std::string INFAccountID() override { return skConfigRepository_->INFAccountID(); }
  bool HasAccount() override { return skConfigRepository_->HasAccount(); }
  bool HasResourceGroup() override { return skConfigRepository_->HasResourceGroup(); }
  std::pair<models::PluginRepo, bool> PluginRepo(const std::string& name) override {
    return skConfigRepository_->PluginRepo(name);
  }

  bool HasAPIEndpoint() override { return cfConfigRepository_->HasAPIEndpoint(); }
  bool IsLoggedIn() override { return cfConfigRepository_->IsLoggedIn(); }
  bool HasOrganization() override { return cfConfigRepository_->HasOrganization(); }
  bool HasSpace() override { return cfConfigRepository_->HasSpace(); }
  std::string Username() override { return cfConfigRepository_->Username(); }
  std::string UserEmail() override { return cfConfigRepository_->UserEmail(); }
  std::string UserGUID() override { return cfConfigRepository_->UserGUID(); }

  void SetRegion(const models::Region& region) override { skConfigRepository_->SetRegion(region); }
  void SetIAMTokens(const std::string& token, const std::string& refreshToken) override {
    skConfigRepository_->SetIAMTokens(token, refreshToken);
  }
  void SetPluginRepo(const models::PluginRepo& repo) override { skConfigRepository_->SetPluginRepo(repo); }
  void UnSetPluginRepo(const std::string& repo_name) override {
    skConfigRepository_->UnSetPluginRepo(repo_name);
  }
  void SetCLIInfoEndpoint(const std::string& endpoint) override {
    skConfigRepository_->SetCLIInfoEndpoint(endpoint);
  }

  void ClearSession() override {
    cfConfigRepository_->ClearSession();
    skConfigRepository_->ClearSession();
  }
  void ClearAPIInfo() override {
    cfConfigRepository_->SetAPIEndpoint("");
    skConfigRepository_->ClearAPICache();
  }

  void SetUAATokens(const std::string& token, const std::string& refreshToken) override {
    cfConfigRepository_->SetUAATokens(token, refreshToken);
  }

 private:
  // Both pointers are set by the constructor and not reseated afterwards, so this class needs no
  // lock to use them; locking happens inside each repository. A new operation on both files should
  // finish its call to one before it starts the other, as the methods above do.
  std::unique_ptr<cfConfigRepository> cfConfigRepository_;
  std::unique_ptr<skConfigRepository> skConfigRepository_;
};

}  // namespace sdk::skyloft::configuration::core_config
