#pragma once

#include "sdk/common/error.h"
#include "sdk/plugin/plugin_config.h"
#include "sdk/skyloft/models/models.h"

#include <cstdint>
#include <string>

// The context's operations that answer with one operation of the host's
// configuration repository (settings_table.h and core_config.h say which
// file each reads). Each row gives the operation of PluginContext and the
// context's forwarding. Columns: value type, context operation, repository
// operation.
#define PLUGIN_CONTEXT_CONFIG_VALUES(X)                                  \
  X(std::string, APIEndpoint, APIEndpoint)                               \
  X(std::string, APIVersion, APIVersion)                                 \
  X(skyloft::models::Account, Account, Account)                          \
  X(std::string, CloudName, CloudName)                                   \
  X(std::string, CloudType, CloudType)                                   \
  X(std::string, ConsoleEndpoint, ConsoleEndpoint)                       \
  X(skyloft::models::OrganizationFields, CurrentOrg, OrganizationFields) \
  X(skyloft::models::SpaceFields, CurrentSpace, SpaceFields)             \
  X(std::string, DopplerEndpoint, DopplerEndpoint)                       \
  X(std::int64_t, HTTPTimeout, HTTPTimeout)                              \
  X(bool, HasAPIEndpoint, HasAPIEndpoint)                                \
  X(bool, HasOrganization, HasOrganization)                              \
  X(bool, HasSpace, HasSpace)                                            \
  X(std::string, IAMRefreshToken, IAMRefreshToken)                       \
  X(std::string, IAMToken, IAMToken)                                     \
  X(std::string, IAMTokenEndpoint, IAMEndpoint)                          \
  X(std::string, INFAccountID, INFAccountID)                             \
  X(bool, IsLoggedIn, IsLoggedIn)                                        \
  X(bool, IsSSLDisabled, IsSSLDisabled)                                  \
  X(std::string, Locale, Locale)                                         \
  X(skyloft::models::Region, Region, Region)                             \
  X(skyloft::models::ResourceGroup, ResourceGroup, ResourceGroup)        \
  X(std::string, UAAEndpoint, UAAEndpoint)                               \
  X(std::string, UAARefreshToken, UAARefreshToken)                       \
  X(std::string, UAAToken, UAAToken)                                     \
  X(std::string, UserEmail, UserEmail)                                   \
  X(std::string, UserGUID, UserGUID)                                     \
  X(std::string, Username, Username)

namespace sdk::plugin {

// The plug-in's view of the host's state during a command run. Every value
// is read at the moment of the call.
class PluginContext {
 public:
  virtual ~PluginContext() = default;

  // The values of PLUGIN_CONTEXT_CONFIG_VALUES.
#define PLUGIN_CONTEXT_READ_OPERATION(type, op, source) virtual type op() = 0;
  PLUGIN_CONTEXT_CONFIG_VALUES(PLUGIN_CONTEXT_READ_OPERATION)
#undef PLUGIN_CONTEXT_READ_OPERATION

  // The GUID of Account().
  virtual std::string AccountID() = 0;
  // SKYLOFT_CLI when it is set and not empty, else "sk".
  virtual std::string CLIName() = 0;
  // SKYLOFT_COLOR when it is set and not empty, else the host's setting.
  virtual std::string ColorEnabled() = 0;
  // SKYLOFT_PLUGIN_NAMESPACE.
  virtual std::string CommandNamespace() = 0;
  // The same store on every call.
  virtual sdk::plugin::PluginConfig& PluginConfig() = 0;
  virtual std::string PluginDirectory() = 0;
  // Obtains a new IAM access token, stores it with the new refresh token
  // (the stored refresh token stays when the answer brings none) and
  // returns it.
  virtual common::Result<std::string> RefreshIAMToken() = 0;
  // As RefreshIAMToken, for the UAA tokens.
  virtual common::Result<std::string> RefreshUAAToken() = 0;
  // SKYLOFT_TRACE when it is set and not empty, else the host's setting.
  virtual std::string Trace() = 0;
  // Whether the host's check of its own version is on.
  virtual bool VersionCheckEnabled() = 0;
};

}  // namespace sdk::plugin
