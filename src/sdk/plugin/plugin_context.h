#pragma once

#include "sdk/common/error.h"
#include "sdk/plugin/plugin_config.h"
#include "sdk/skyloft/models/models.h"

#include <cstdint>
#include <string>

namespace sdk::plugin {

// The plug-in's view of the host's state during a command run. Every value
// is read at the moment of the call.
class PluginContext {
 public:
  virtual ~PluginContext() = default;

  virtual std::string APIEndpoint() = 0;
  virtual std::string APIVersion() = 0;
  virtual skyloft::models::Account Account() = 0;
  virtual std::string AccountID() = 0;
  virtual std::string CLIName() = 0;
  virtual std::string CloudName() = 0;
  virtual std::string CloudType() = 0;
  virtual std::string ColorEnabled() = 0;
  virtual std::string CommandNamespace() = 0;
  virtual std::string ConsoleEndpoint() = 0;
  virtual skyloft::models::OrganizationFields CurrentOrg() = 0;
  virtual skyloft::models::SpaceFields CurrentSpace() = 0;
  virtual std::string DopplerEndpoint() = 0;
  virtual std::int64_t HTTPTimeout() = 0;
  virtual bool HasAPIEndpoint() = 0;
  virtual bool HasOrganization() = 0;
  virtual bool HasSpace() = 0;
  virtual std::string IAMRefreshToken() = 0;
  virtual std::string IAMToken() = 0;
  virtual std::string IAMTokenEndpoint() = 0;
  virtual std::string INFAccountID() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool IsSSLDisabled() = 0;
  virtual std::string Locale() = 0;
  virtual sdk::plugin::PluginConfig& PluginConfig() = 0;
  virtual std::string PluginDirectory() = 0;
  // Obtains a new IAM access token, stores it with the new refresh token
  // (the stored refresh token stays when the answer brings none) and
  // returns it.
  virtual common::Result<std::string> RefreshIAMToken() = 0;
  // As RefreshIAMToken, for the UAA tokens.
  virtual common::Result<std::string> RefreshUAAToken() = 0;
  virtual skyloft::models::Region Region() = 0;
  virtual skyloft::models::ResourceGroup ResourceGroup() = 0;
  virtual std::string Trace() = 0;
  virtual std::string UAAEndpoint() = 0;
  virtual std::string UAARefreshToken() = 0;
  virtual std::string UAAToken() = 0;
  virtual std::string UserEmail() = 0;
  virtual std::string UserGUID() = 0;
  virtual std::string Username() = 0;
  virtual bool VersionCheckEnabled() = 0;
};

}  // namespace sdk::plugin
