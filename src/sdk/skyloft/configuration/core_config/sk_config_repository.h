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

  // The rows of the setting table that live in this file.
  CORE_CONFIG_HOST_SETTINGS(CORE_CONFIG_FIELD_OPERATIONS)
  CORE_CONFIG_SHARED_SETTINGS(CORE_CONFIG_FIELD_OPERATIONS)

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

  void SetRegion(const models::Region& region);
  void SetIAMTokens(const std::string& token, const std::string& refreshToken);
  // Appends, even when an entry of that name exists.
  void SetPluginRepo(const models::PluginRepo& repo);
  // Removes the first entry of that name (letter case ignored); the file is
  // rewritten also when none matches.
  void UnSetPluginRepo(const std::string& repo_name);
  void SetCLIInfoEndpoint(const std::string& endpoint);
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
