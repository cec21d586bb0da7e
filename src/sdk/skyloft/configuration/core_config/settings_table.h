#pragma once

#include "sdk/skyloft/models/models.h"

#include <cstdint>
#include <string>
#include <type_traits>

// The configuration settings that are one field of a record: read as stored,
// changed by setting that field. Each row gives the read operation and the
// change operation of Reader and ReadWriter (core_config.h), the combined
// repository's forwarding to the repository that owns the file
// (config_repository.h), and that repository's read and change of the field
// (repository_base.h). A new setting of this kind is one row here plus its
// field in the record (SKConfigData or CFConfigData, with its key in the
// record's field list). Operations with rules of their own (values derived
// from others, records built from several fields, lists, token pairs,
// clearing) are written out beside the rows' operations.
//
// Columns: value type, read operation, change operation, record field, and
// how a change reaches the file:
//   structuralWrite: the record is changed and written in its own form, so
//                    that keys it does not know leave the file;
//   keyMapWrite:     the field and the key of the same name in the key map
//                    are set and the key map is written, so that every key
//                    of the file stays (the tokens, which other tools'
//                    files share).

// The host file (skConfigRepository, SKConfigData).
#define CORE_CONFIG_HOST_SETTINGS(X)                                                                     \
  X(std::string, ConsoleEndpoint, SetConsoleEndpoint, ConsoleEndpoint, structuralWrite)                  \
  X(std::string, IAMEndpoint, SetIAMEndpoint, IAMEndpoint, structuralWrite)                              \
  X(std::string, IAMToken, SetIAMToken, IAMToken, keyMapWrite)                                           \
  X(std::string, IAMRefreshToken, SetIAMRefreshToken, IAMRefreshToken, keyMapWrite)                      \
  X(std::int64_t, HTTPTimeout, SetHTTPTimeout, HTTPTimeout, structuralWrite)                             \
  X(bool, CheckCLIVersionDisabled, SetCheckCLIVersionDisabled, CheckCLIVersionDisabled, structuralWrite) \
  X(bool, UsageStatsDisabled, SetUsageStatsDisabled, UsageStatsDisabled, structuralWrite)                \
  X(models::Account, Account, SetAccount, Account, structuralWrite)                                      \
  X(models::ResourceGroup, ResourceGroup, SetResourceGroup, ResourceGroup, structuralWrite)

// Both files, a field of the same name in each: read from the host file,
// changed in the host file first and then in the Cloud Foundry file, one
// file's lock after the other's.
#define CORE_CONFIG_SHARED_SETTINGS(X)                       \
  X(std::string, Locale, SetLocale, Locale, structuralWrite) \
  X(std::string, Trace, SetTrace, Trace, structuralWrite)    \
  X(std::string, ColorEnabled, SetColorEnabled, ColorEnabled, structuralWrite)

// The Cloud Foundry file (cfConfigRepository, CFConfigData).
#define CORE_CONFIG_CF_SETTINGS(X)                                                                          \
  X(std::string, APIEndpoint, SetAPIEndpoint, Target, structuralWrite)                                      \
  X(std::string, APIVersion, SetAPIVersion, APIVersion, structuralWrite)                                    \
  X(std::string, AuthenticationEndpoint, SetAuthenticationEndpoint, AuthorizationEndpoint, structuralWrite) \
  X(std::string, DopplerEndpoint, SetDopplerEndpoint, DopplerEndpoint, structuralWrite)                     \
  X(std::string, LoggregatorEndpoint, SetLoggregatorEndpoint, LoggregatorEndpoint, structuralWrite)         \
  X(std::string, UAAEndpoint, SetUAAEndpoint, UaaEndpoint, structuralWrite)                                 \
  X(std::string, RoutingAPIEndpoint, SetRoutingAPIEndpoint, RoutingAPIEndpoint, structuralWrite)            \
  X(std::string, SSHOAuthClient, SetSSHOAuthClient, SSHOAuthClient, structuralWrite)                        \
  X(std::string, MinCFCLIVersion, SetMinCFCLIVersion, MinCLIVersion, structuralWrite)                       \
  X(std::string, MinRecommendedCFCLIVersion, SetMinRecommendedCFCLIVersion, MinRecommendedCLIVersion,       \
    structuralWrite)                                                                                        \
  X(std::string, UAAToken, SetUAAToken, AccessToken, keyMapWrite)                                           \
  X(std::string, UAARefreshToken, SetUAARefreshToken, RefreshToken, keyMapWrite)                            \
  X(models::OrganizationFields, OrganizationFields, SetOrganizationFields, OrganizationFields,              \
    structuralWrite)                                                                                        \
  X(models::SpaceFields, SpaceFields, SetSpaceFields, SpaceFields, structuralWrite)                         \
  X(bool, IsSSLDisabled, SetSSLDisabled, SSLDisabled, structuralWrite)

// Every row, for the interfaces that offer them all.
#define CORE_CONFIG_SETTINGS(X)  \
  CORE_CONFIG_HOST_SETTINGS(X)   \
  CORE_CONFIG_SHARED_SETTINGS(X) \
  CORE_CONFIG_CF_SETTINGS(X)

namespace sdk::skyloft::configuration::core_config {

// What a change operation takes: numbers and booleans by value, other
// values by reference.
template <typename T>
using SettingArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

}  // namespace sdk::skyloft::configuration::core_config
