#pragma once

#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "sdk/skyloft/configuration/core_config/repository_base.h"
#include "sdk/skyloft/configuration/core_config/sk_config_data.h"
#include "sdk/skyloft/models/models.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdk::skyloft::configuration::core_config {

// The repository over the host's configuration file.
class skConfigRepository : public repositoryBase<SKConfigData> {
 public:
  skConfigRepository(std::shared_ptr<Persistor> persistor, ErrorHandler handler);

  std::string ConsoleEndpoint();
  std::string IAMEndpoint();
  std::string IAMToken();
  std::string IAMRefreshToken();
  std::string Locale();
  std::string Trace();
  std::string ColorEnabled();
  std::int64_t HTTPTimeout();
  bool CheckCLIVersionDisabled();
  bool UsageStatsDisabled();
  models::Account Account();
  models::ResourceGroup ResourceGroup();
  std::vector<models::PluginRepo> PluginRepos();
  models::Region Region();

  // The stored endpoint, else the production CLI information service.
  std::string CLIInfoEndpoint();
  // "skyloft", "staging", another cloud's name or "" (see cloudName).
  std::string CloudName();
  std::string CloudType();
  // Claims of the stored IAM token; "" when it yields none.
  std::string IAMID();
  std::string INFAccountID();
  bool HasAccount();
  bool HasResourceGroup();
  // The first repository of that name, letter case ignored.
  std::pair<models::PluginRepo, bool> PluginRepo(const std::string& name);

  void SetConsoleEndpoint(const std::string& endpoint);
  void SetRegion(const models::Region& region);
  void SetIAMEndpoint(const std::string& endpoint);
  void SetIAMToken(const std::string& token);
  void SetIAMRefreshToken(const std::string& token);
  void SetIAMTokens(const std::string& token, const std::string& refreshToken);
  void SetAccount(const models::Account& account);
  void SetResourceGroup(const models::ResourceGroup& group);
  // Appends, even when an entry of that name exists.
  void SetPluginRepo(const models::PluginRepo& repo);
  // Removes the first entry of that name (letter case ignored); the file is
  // rewritten also when none matches.
  void UnSetPluginRepo(const std::string& repo_name);
  void SetHTTPTimeout(std::int64_t timeout);
  void SetCheckCLIVersionDisabled(bool disabled);
  void SetCLIInfoEndpoint(const std::string& endpoint);
  void SetUsageStatsDisabled(bool disabled);
  void SetColorEnabled(const std::string& enabled);
  void SetLocale(const std::string& locale);
  void SetTrace(const std::string& trace);
  // Forgets the tokens, the account and the resource group.
  void ClearSession();
  // Forgets the region and the endpoints; the region type stays.
  void ClearAPICache();
};

// A new host repository; a record for a file that does not exist yet names
// the production plug-in repository.
std::unique_ptr<skConfigRepository> createSkyloftConfigFromPersistor(std::shared_ptr<Persistor> persistor,
                                                                     ErrorHandler handler);

// The cloud named by a region identifier "<cloud>:<environment>:<region>":
// for the cloud "arkwell", "skyloft" (environment "yp"), "staging"
// (environment starting with "ys") or ""; for any other cloud its name; ""
// unless the identifier has exactly three parts.
std::string cloudName(const std::string& regionID);

}  // namespace sdk::skyloft::configuration::core_config
