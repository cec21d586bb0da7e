#pragma once

#include "sdk/skyloft/configuration/core_config/cf_config_data.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"
#include "sdk/skyloft/configuration/core_config/repository_base.h"
#include "sdk/skyloft/models/models.h"

#include <memory>
#include <string>

namespace sdk::skyloft::configuration::core_config {

// The repository over the Cloud Foundry configuration file.
class cfConfigRepository : public repositoryBase<CFConfigData> {
 public:
  cfConfigRepository(std::shared_ptr<Persistor> persistor, ErrorHandler handler);

  // The rows of the setting table that live in this file.
  CORE_CONFIG_CF_SETTINGS(CORE_CONFIG_FIELD_OPERATIONS)
  CORE_CONFIG_SHARED_SETTINGS(CORE_CONFIG_FIELD_OPERATIONS)

  bool HasAPIEndpoint();
  // A stored access token of any form counts; it is not verified.
  bool IsLoggedIn();
  bool HasOrganization();
  bool HasSpace();
  // Claims of the stored access token; "" when it yields none.
  std::string Username();
  std::string UserEmail();
  std::string UserGUID();

  void SetUAATokens(const std::string& token, const std::string& refreshToken);
  // Forgets the tokens, the organisation and the space.
  void ClearSession();
};

// A new Cloud Foundry repository; a record for a file that does not exist
// yet names the Cloud Foundry community plug-in repository.
std::unique_ptr<cfConfigRepository> createCFConfigFromPersistor(std::shared_ptr<Persistor> persistor,
                                                                ErrorHandler handler);

}  // namespace sdk::skyloft::configuration::core_config
