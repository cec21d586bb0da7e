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

  std::string APIEndpoint();
  std::string APIVersion();
  std::string AuthenticationEndpoint();
  std::string DopplerEndpoint();
  std::string LoggregatorEndpoint();
  std::string UAAEndpoint();
  std::string RoutingAPIEndpoint();
  std::string SSHOAuthClient();
  std::string MinCFCLIVersion();
  std::string MinRecommendedCFCLIVersion();
  std::string UAAToken();
  std::string UAARefreshToken();
  models::OrganizationFields OrganizationFields();
  models::SpaceFields SpaceFields();
  bool IsSSLDisabled();
  bool HasAPIEndpoint();
  // A stored access token of any form counts; it is not verified.
  bool IsLoggedIn();
  bool HasOrganization();
  bool HasSpace();
  // Claims of the stored access token; "" when it yields none.
  std::string Username();
  std::string UserEmail();
  std::string UserGUID();
  std::string Trace();
  std::string ColorEnabled();
  std::string Locale();

  void SetAPIEndpoint(const std::string& endpoint);
  void SetAPIVersion(const std::string& version);
  void SetAuthenticationEndpoint(const std::string& endpoint);
  void SetLoggregatorEndpoint(const std::string& endpoint);
  void SetDopplerEndpoint(const std::string& endpoint);
  void SetUAAEndpoint(const std::string& endpoint);
  void SetRoutingAPIEndpoint(const std::string& endpoint);
  void SetSSHOAuthClient(const std::string& client);
  void SetMinCFCLIVersion(const std::string& version);
  void SetMinRecommendedCFCLIVersion(const std::string& version);
  void SetOrganizationFields(const models::OrganizationFields& org);
  void SetSpaceFields(const models::SpaceFields& space);
  void SetSSLDisabled(bool disabled);
  void SetUAAToken(const std::string& token);
  void SetUAARefreshToken(const std::string& token);
  void SetUAATokens(const std::string& token, const std::string& refreshToken);
  void SetTrace(const std::string& trace);
  void SetColorEnabled(const std::string& enabled);
  void SetLocale(const std::string& locale);
  // Forgets the tokens, the organisation and the space.
  void ClearSession();
};

// A new Cloud Foundry repository; a record for a file that does not exist
// yet names the Cloud Foundry community plug-in repository.
std::unique_ptr<cfConfigRepository> createCFConfigFromPersistor(std::shared_ptr<Persistor> persistor,
                                                                ErrorHandler handler);

}  // namespace sdk::skyloft::configuration::core_config
