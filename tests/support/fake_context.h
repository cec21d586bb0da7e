#pragma once

#include "sdk/plugin/plugin_config_store.h"
#include "sdk/plugin/plugin_context.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace support {
namespace fake_context {

namespace skyloft = sdk::skyloft;

// Empty answers for every value that the context takes from the host's
// configuration; the fake below answers them from its fields, and a value
// added to the context since answers empty until a test needs it.
class EmptyConfigValues : public sdk::plugin::PluginContext {
 public:
#define FAKE_CONTEXT_EMPTY_VALUE(type, op, source) \
  type op() override { return {}; }
  PLUGIN_CONTEXT_CONFIG_VALUES(FAKE_CONTEXT_EMPTY_VALUE)
#undef FAKE_CONTEXT_EMPTY_VALUE
};

}  // namespace fake_context

// A PluginContext whose answers are plain fields a test sets. As in the real
// context, an API endpoint is set when api_endpoint is not empty and a user is
// logged in when uaa_token is not empty.
class FakeContext : public fake_context::EmptyConfigValues {
 public:
  using Refresh = std::function<sdk::common::Result<std::string>()>;

  std::string api_endpoint, api_version,
      cli_name = "sk", cloud_name, cloud_type, color_enabled, command_namespace, console_endpoint,
      doppler_endpoint, iam_refresh_token, iam_token, iam_token_endpoint, inf_account_id, locale,
      plugin_directory, trace, uaa_endpoint, uaa_refresh_token, uaa_token, user_email, user_guid, username;
  bool has_organization = false, has_space = false, ssl_disabled = false, version_check_enabled = true;
  std::int64_t http_timeout = 0;
  sdk::skyloft::models::Account account;
  sdk::skyloft::models::OrganizationFields org;
  sdk::skyloft::models::SpaceFields space;
  sdk::skyloft::models::Region region;
  sdk::skyloft::models::ResourceGroup resource_group;
  sdk::plugin::PluginConfig* plugin_config = nullptr;
  // Called by the two refresh operations (which fail when they are unset); a
  // token they hand out is stored as the new access token.
  Refresh refresh_iam, refresh_uaa;
  int iam_refreshes = 0, uaa_refreshes = 0;

  std::string APIEndpoint() override { return api_endpoint; }
  std::string APIVersion() override { return api_version; }
  sdk::skyloft::models::Account Account() override { return account; }
  std::string AccountID() override { return account.GUID; }
  std::string CLIName() override { return cli_name; }
  std::string CloudName() override { return cloud_name; }
  std::string CloudType() override { return cloud_type; }
  std::string ColorEnabled() override { return color_enabled; }
  std::string CommandNamespace() override { return command_namespace; }
  std::string ConsoleEndpoint() override { return console_endpoint; }
  sdk::skyloft::models::OrganizationFields CurrentOrg() override { return org; }
  sdk::skyloft::models::SpaceFields CurrentSpace() override { return space; }
  std::string DopplerEndpoint() override { return doppler_endpoint; }
  std::int64_t HTTPTimeout() override { return http_timeout; }
  bool HasAPIEndpoint() override { return !api_endpoint.empty(); }
  bool HasOrganization() override { return has_organization; }
  bool HasSpace() override { return has_space; }
  std::string IAMRefreshToken() override { return iam_refresh_token; }
  std::string IAMToken() override { return iam_token; }
  std::string IAMTokenEndpoint() override { return iam_token_endpoint; }
  std::string INFAccountID() override { return inf_account_id; }
  bool IsLoggedIn() override { return !uaa_token.empty(); }
  bool IsSSLDisabled() override { return ssl_disabled; }
  std::string Locale() override { return locale; }
  sdk::plugin::PluginConfig& PluginConfig() override { return *plugin_config; }
  std::string PluginDirectory() override { return plugin_directory; }
  sdk::common::Result<std::string> RefreshIAMToken() override {
    ++iam_refreshes;
    return Run(refresh_iam, iam_token);
  }
  sdk::common::Result<std::string> RefreshUAAToken() override {
    ++uaa_refreshes;
    return Run(refresh_uaa, uaa_token);
  }
  sdk::skyloft::models::Region Region() override { return region; }
  sdk::skyloft::models::ResourceGroup ResourceGroup() override { return resource_group; }
  std::string Trace() override { return trace; }
  std::string UAAEndpoint() override { return uaa_endpoint; }
  std::string UAARefreshToken() override { return uaa_refresh_token; }
  std::string UAAToken() override { return uaa_token; }
  std::string UserEmail() override { return user_email; }
  std::string UserGUID() override { return user_guid; }
  std::string Username() override { return username; }
  bool VersionCheckEnabled() override { return version_check_enabled; }

 private:
  static sdk::common::Result<std::string> Run(const Refresh& refresh, std::string& stored) {
    if (!refresh) return sdk::common::Fail(sdk::common::NewError("refresh refused"));
    sdk::common::Result<std::string> token = refresh();
    if (token) stored = *token;
    return token;
  }
};

// Presets of the one fake context.

// Logged in with a UAA token, with the real settings store over a file in a
// temporary folder (the plug-in directory).
class LoggedInContext : public FakeContext {
 public:
  LoggedInContext() {
    uaa_token = "bearer old-token";
    plugin_directory = dir_.path();
    config = sdk::plugin::NewPluginConfig(dir_.Path("config.json"));
    plugin_config = config.get();
  }

  // The settings file's text.
  std::string ConfigFileText() const { return ReadFile(dir_.Path("config.json")).value_or(""); }

  std::unique_ptr<sdk::plugin::PluginConfig> config;

 private:
  TempDir dir_;
};

// Logged in to the public cloud with an IAM token, as the resource catalog
// client sees it.
class PublicCloudContext : public FakeContext {
 public:
  PublicCloudContext() {
    api_endpoint = "https://api.region1.example.test";
    api_version = "2.0";
    uaa_token = "bearer uaa";
    iam_token = "Bearer iam-token";
    iam_refresh_token = "iam-refresh";
    cloud_name = "skyloft";
    cloud_type = "public";
  }
};

// A refresh that hands out the given tokens in order, then fails.
inline FakeContext::Refresh TokenSequence(std::vector<std::string> tokens) {
  auto next = std::make_shared<size_t>(0);
  return [tokens = std::move(tokens), next]() -> sdk::common::Result<std::string> {
    if (*next >= tokens.size()) return sdk::common::Fail(sdk::common::NewError("refresh refused"));
    return tokens[(*next)++];
  };
}

}  // namespace support
