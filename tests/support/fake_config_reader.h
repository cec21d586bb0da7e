/*
 * Stands in for the stored configuration in tests of code that takes a Reader and cares about the
 * locale. The constructor keeps the given string in a public field, which Locale() reads on each
 * call, so a test can change it midway. The other overrides keep no state and build their answer
 * afresh.
 */
#pragma once

#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <string>

namespace support {

// A configuration reader that reports the given locale and empty values
// for everything else.
class FakeConfigReader : public sdk::skyloft::configuration::core_config::Reader {
 public:
  // Without an argument the locale is empty too, like the other strings.
  explicit FakeConfigReader(std::string l = "") : locale(std::move(l)) {}

  std::string locale;

  // Empty braces build the default of the return type: an empty string here, 0 for HTTPTimeout(),
  // an empty list for PluginRepos().
  std::string ConsoleEndpoint() override { return {}; }
  std::string IAMEndpoint() override { return {}; }
  std::string IAMToken() override { return {}; }
  std::string IAMRefreshToken() override { return {}; }
  std::string Locale() override { return locale; }
  std::string Trace() override { return {}; }
  std::string ColorEnabled() override { return {}; }
  std::int64_t HTTPTimeout() override { return {}; }
  // False means not disabled, so the caller finds the version check on; UsageStatsDisabled() and
  // IsSSLDisabled() read the same way.
  bool CheckCLIVersionDisabled() override { return {}; }
  bool UsageStatsDisabled() override { return {}; }
  sdk::skyloft::models::Account Account() override { return {}; }
  sdk::skyloft::models::ResourceGroup ResourceGroup() override { return {}; }
  std::vector<sdk::skyloft::models::PluginRepo> PluginRepos() override { return {}; }
  sdk::skyloft::models::Region Region() override { return {}; }
  std::string CLIInfoEndpoint() override { return {}; }
  std::string CloudName() override { return {}; }
  std::string CloudType() override { return {}; }
  std::string IAMID() override { return {}; }
  std::string INFAccountID() override { return {}; }
  bool HasAccount() override { return {}; }
  bool HasResourceGroup() override { return {}; }
  // Whatever the name, the pair holds a default PluginRepo and false, in step with the empty list
  // above.
  std::pair<sdk::skyloft::models::PluginRepo, bool> PluginRepo(const std::string&) override { return {}; }
  std::string APIEndpoint() override { return {}; }
  std::string APIVersion() override { return {}; }
  std::string AuthenticationEndpoint() override { return {}; }
  std::string DopplerEndpoint() override { return {}; }
  std::string LoggregatorEndpoint() override { return {}; }
  std::string UAAEndpoint() override { return {}; }
  std::string RoutingAPIEndpoint() override { return {}; }
  std::string SSHOAuthClient() override { return {}; }
  std::string MinCFCLIVersion() override { return {}; }
  std::string MinRecommendedCFCLIVersion() override { return {}; }
  std::string UAAToken() override { return {}; }
  std::string UAARefreshToken() override { return {}; }
  sdk::skyloft::models::OrganizationFields OrganizationFields() override { return {}; }
  sdk::skyloft::models::SpaceFields SpaceFields() override { return {}; }
  bool IsSSLDisabled() override { return {}; }
  bool HasAPIEndpoint() override { return {}; }
  // False agrees with the empty tokens, as HasAPIEndpoint() does with the empty endpoint.
  bool IsLoggedIn() override { return {}; }
  bool HasOrganization() override { return {}; }
  bool HasSpace() override { return {}; }
  std::string Username() override { return {}; }
  std::string UserEmail() override { return {}; }
  std::string UserGUID() override { return {}; }
};

}  // namespace support
