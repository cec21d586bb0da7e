// A plug-in context with plain fields, for unit tests of the catalog clients
// and commands.
#pragma once

#include "sdk/plugin/plugin_config_store.h"
#include "sdk/plugin/plugin_context.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdlib.h>
#include <string>

namespace plugin::fakes {

// A context whose values are plain fields. RefreshUAAToken calls `refresh`
// (default: fails) and, on success, stores the new token as UAAToken.
class FakeContext : public sdk::plugin::PluginContext {
 public:
  std::string api_endpoint, console_endpoint, locale, uaa_token = "bearer old-token";
  sdk::skyloft::models::Region region;
  bool ssl_disabled = false;
  std::int64_t http_timeout = 0;
  std::function<sdk::common::Result<std::string>()> refresh;
  int refreshes = 0;
  // The real settings store over a file in a temporary folder.
  std::string plugin_dir;
  std::unique_ptr<sdk::plugin::PluginConfig> config;

  FakeContext() {
    char tmpl[] = "/tmp/offerkeep-ctx-XXXXXX";
    plugin_dir = mkdtemp(tmpl);
    config = sdk::plugin::NewPluginConfig(plugin_dir + "/config.json");
  }
  ~FakeContext() override { std::filesystem::remove_all(plugin_dir); }
  FakeContext(const FakeContext&) = delete;
  FakeContext& operator=(const FakeContext&) = delete;

  // The settings file's text.
  std::string ConfigFileText() const {
    std::ifstream in(plugin_dir + "/config.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string APIEndpoint() override { return api_endpoint; }
  std::string APIVersion() override { return ""; }
  sdk::skyloft::models::Account Account() override { return {}; }
  std::string AccountID() override { return ""; }
  std::string CLIName() override { return "sk"; }
  std::string CloudName() override { return ""; }
  std::string CloudType() override { return ""; }
  std::string ColorEnabled() override { return ""; }
  std::string CommandNamespace() override { return ""; }
  std::string ConsoleEndpoint() override { return console_endpoint; }
  sdk::skyloft::models::OrganizationFields CurrentOrg() override { return {}; }
  sdk::skyloft::models::SpaceFields CurrentSpace() override { return {}; }
  std::string DopplerEndpoint() override { return ""; }
  std::int64_t HTTPTimeout() override { return http_timeout; }
  bool HasAPIEndpoint() override { return !api_endpoint.empty(); }
  bool HasOrganization() override { return false; }
  bool HasSpace() override { return false; }
  std::string IAMRefreshToken() override { return ""; }
  std::string IAMToken() override { return ""; }
  std::string IAMTokenEndpoint() override { return ""; }
  std::string INFAccountID() override { return ""; }
  bool IsLoggedIn() override { return !uaa_token.empty(); }
  bool IsSSLDisabled() override { return ssl_disabled; }
  std::string Locale() override { return locale; }
  sdk::plugin::PluginConfig& PluginConfig() override { return *config; }
  std::string PluginDirectory() override { return plugin_dir; }
  sdk::common::Result<std::string> RefreshIAMToken() override {
    return sdk::common::Fail(sdk::common::NewError("IAM endpoint is not set"));
  }
  sdk::common::Result<std::string> RefreshUAAToken() override {
    ++refreshes;
    if (!refresh) return sdk::common::Fail(sdk::common::NewError("refresh token expired"));
    sdk::common::Result<std::string> token = refresh();
    if (token) uaa_token = *token;
    return token;
  }
  sdk::skyloft::models::Region Region() override { return region; }
  sdk::skyloft::models::ResourceGroup ResourceGroup() override { return {}; }
  std::string Trace() override { return ""; }
  std::string UAAEndpoint() override { return ""; }
  std::string UAARefreshToken() override { return ""; }
  std::string UAAToken() override { return uaa_token; }
  std::string UserEmail() override { return ""; }
  std::string UserGUID() override { return ""; }
  std::string Username() override { return ""; }
  bool VersionCheckEnabled() override { return true; }
};

}  // namespace plugin::fakes
