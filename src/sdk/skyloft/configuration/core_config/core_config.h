#pragma once

#include "sdk/common/error.h"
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

  // Host file.
  virtual std::string ConsoleEndpoint() = 0;
  virtual std::string IAMEndpoint() = 0;
  virtual std::string IAMToken() = 0;
  virtual std::string IAMRefreshToken() = 0;
  virtual std::string Locale() = 0;
  virtual std::string Trace() = 0;
  virtual std::string ColorEnabled() = 0;
  virtual std::int64_t HTTPTimeout() = 0;
  virtual bool CheckCLIVersionDisabled() = 0;
  virtual bool UsageStatsDisabled() = 0;
  virtual models::Account Account() = 0;
  virtual models::ResourceGroup ResourceGroup() = 0;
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
  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual std::string AuthenticationEndpoint() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual std::string LoggregatorEndpoint() = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string RoutingAPIEndpoint() = 0;
  virtual std::string SSHOAuthClient() = 0;
  virtual std::string MinCFCLIVersion() = 0;
  virtual std::string MinRecommendedCFCLIVersion() = 0;
  virtual std::string UAAToken() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual models::OrganizationFields OrganizationFields() = 0;
  virtual models::SpaceFields SpaceFields() = 0;
  virtual bool IsSSLDisabled() = 0;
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
  // Host file.
  virtual void SetConsoleEndpoint(const std::string& endpoint) = 0;
  virtual void SetRegion(const models::Region& region) = 0;
  virtual void SetIAMEndpoint(const std::string& endpoint) = 0;
  virtual void SetIAMToken(const std::string& token) = 0;
  virtual void SetIAMRefreshToken(const std::string& token) = 0;
  // Both IAM tokens in one write, as SetIAMToken and SetIAMRefreshToken
  // would leave the file.
  virtual void SetIAMTokens(const std::string& token, const std::string& refreshToken) = 0;
  virtual void SetAccount(const models::Account& account) = 0;
  virtual void SetResourceGroup(const models::ResourceGroup& group) = 0;
  virtual void SetPluginRepo(const models::PluginRepo& repo) = 0;
  virtual void UnSetPluginRepo(const std::string& repo_name) = 0;
  virtual void SetHTTPTimeout(std::int64_t timeout) = 0;
  virtual void SetCheckCLIVersionDisabled(bool disabled) = 0;
  virtual void SetCLIInfoEndpoint(const std::string& endpoint) = 0;
  virtual void SetUsageStatsDisabled(bool disabled) = 0;

  // Both files: the host file first.
  virtual void SetColorEnabled(const std::string& enabled) = 0;
  virtual void SetTrace(const std::string& trace) = 0;
  virtual void SetLocale(const std::string& locale) = 0;
  // The Cloud Foundry session first, then the host one.
  virtual void ClearSession() = 0;
  // The Cloud Foundry API endpoint set to "", then the host API cache cleared.
  virtual void ClearAPIInfo() = 0;

  // Cloud Foundry file.
  virtual void SetAPIEndpoint(const std::string& endpoint) = 0;
  virtual void SetAPIVersion(const std::string& version) = 0;
  virtual void SetAuthenticationEndpoint(const std::string& endpoint) = 0;
  virtual void SetLoggregatorEndpoint(const std::string& endpoint) = 0;
  virtual void SetDopplerEndpoint(const std::string& endpoint) = 0;
  virtual void SetUAAEndpoint(const std::string& endpoint) = 0;
  virtual void SetRoutingAPIEndpoint(const std::string& endpoint) = 0;
  virtual void SetSSHOAuthClient(const std::string& client) = 0;
  virtual void SetMinCFCLIVersion(const std::string& version) = 0;
  virtual void SetMinRecommendedCFCLIVersion(const std::string& version) = 0;
  virtual void SetOrganizationFields(const models::OrganizationFields& org) = 0;
  virtual void SetSpaceFields(const models::SpaceFields& space) = 0;
  virtual void SetSSLDisabled(bool disabled) = 0;
  virtual void SetUAAToken(const std::string& token) = 0;
  virtual void SetUAARefreshToken(const std::string& token) = 0;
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
