#include "sdk/plugin/plugin_context.h"

#include "sdk/common/env/env.h"
#include "sdk/common/rest/client.h"
#include "sdk/platform/console.h"
#include "sdk/platform/files.h"
#include "sdk/plugin/configuration_errors.h"
#include "sdk/plugin/create_plugin_context.h"
#include "sdk/plugin/plugin.h"
#include "sdk/plugin/plugin_config_store.h"
#include "sdk/skyloft/authentication/iam.h"
#include "sdk/skyloft/authentication/uaa.h"
#include "sdk/skyloft/configuration/config_helpers/config_helpers.h"

#include <cstdio>
#include <cstdlib>

namespace sdk::plugin {
namespace {

using skyloft::configuration::core_config::ReadWriter;

// Token refreshes use a client of their own: certificates verified, no
// tracing, no default headers. It has the host's time limit when one is set.
// Redirects are followed as for any request with a body: on the token
// service's origin only, so the form with its refresh token and client
// secret goes nowhere else.
common::rest::Client RefreshClient(std::int64_t timeout_seconds) {
  common::rest::TransportOptions options;
  options.Timeout = common::rest::TimeLimit(timeout_seconds);
  return common::rest::Client{common::rest::NewHTTPTransport(options), {}};
}

class pluginContext : public PluginContext {
 public:
  pluginContext(std::shared_ptr<ReadWriter> core_config,
                std::unique_ptr<sdk::plugin::PluginConfig> plugin_config, std::string plugin_path)
      : coreConfig(std::move(core_config)),
        pluginConfig(std::move(plugin_config)),
        pluginPath(std::move(plugin_path)) {}

#define PLUGIN_CONTEXT_FORWARD(type, op, source) \
  type op() override { return coreConfig->source(); }
  PLUGIN_CONTEXT_CONFIG_VALUES(PLUGIN_CONTEXT_FORWARD)
#undef PLUGIN_CONTEXT_FORWARD

  std::string AccountID() override { return Account().GUID; }
  std::string CLIName() override {
    std::string name = common::env::Get("SKYLOFT_CLI");
    return name.empty() ? "sk" : name;
  }
  std::string ColorEnabled() override {
    return common::env::NonEmptyOr("SKYLOFT_COLOR", coreConfig->ColorEnabled());
  }
  std::string CommandNamespace() override { return common::env::Get("SKYLOFT_PLUGIN_NAMESPACE"); }
  sdk::plugin::PluginConfig& PluginConfig() override { return *pluginConfig; }
  std::string PluginDirectory() override { return pluginPath; }

  // Trades the stored refresh token for a new IAM token, stores the result and returns the same
  // text it stored. On an error the function returns before either setter, leaving the stored
  // tokens alone.
  common::Result<std::string> RefreshIAMToken() override {
    std::string endpoint = coreConfig->IAMEndpoint();
    // Checked before a client is built, because the address is made by appending a path: an empty
    // endpoint would leave just "/identity/token", with no host.
    if (endpoint.empty()) return common::Fail(common::NewError("IAM endpoint is not set"));
    auto iam = skyloft::authentication::NewIAMAuthRepository({endpoint + "/identity/token"},
                                                             RefreshClient(HTTPTimeout()));
    common::Result<skyloft::authentication::IAMTokens> tokens =
        iam->RefreshToken(coreConfig->IAMRefreshToken());
    if (!tokens) return common::Fail(tokens.error());
    std::string token = tokens->IAM.String();
    // An answer without a refresh token leaves the stored one in force.
    if (tokens->IAM.RefreshToken.empty()) {
      coreConfig->SetIAMToken(token);
    } else {
      coreConfig->SetIAMTokens(token, tokens->IAM.RefreshToken);
    }
    return token;
  }

  // Works as RefreshIAMToken does, but the repository is given the core configuration itself
  // instead of an address, so there is no endpoint check here.
  common::Result<std::string> RefreshUAAToken() override {
    auto uaa = skyloft::authentication::NewUAARepository(coreConfig, RefreshClient(HTTPTimeout()));
    common::Result<skyloft::authentication::Token> refreshed =
        uaa->RefreshToken(coreConfig->UAARefreshToken());
    if (!refreshed) return common::Fail(refreshed.error());
    std::string token = refreshed->String();
    // The same rule as for IAM: writing an empty refresh token over the stored one would leave the
    // next refresh with nothing to send.
    if (refreshed->RefreshToken.empty()) {
      coreConfig->SetUAAToken(token);
    } else {
      coreConfig->SetUAATokens(token, refreshed->RefreshToken);
    }
    return token;
  }

  std::string Trace() override { return common::env::NonEmptyOr("SKYLOFT_TRACE", coreConfig->Trace()); }
  bool VersionCheckEnabled() override { return !coreConfig->CheckCLIVersionDisabled(); }

 private:
  std::shared_ptr<ReadWriter> coreConfig;
  // The type is written with its namespace because inside this class the plain name PluginConfig
  // means the method above.
  std::unique_ptr<sdk::plugin::PluginConfig> pluginConfig;
  std::string pluginPath;
};

// Load and save errors of the host's files end the run.
[[noreturn]] void StopOnConfigurationError(const common::Error& err) {
  WriteConfigurationErrorOutput(err);
  std::string text = "configuration error: " + common::ErrorText(err) + "\n";
  platform::WriteAll(platform::kStderr, text);
  std::_Exit(1);
}

}  // namespace

// Takes the directory and the configuration ready-made and installs no error handler; that is left
// to the callers below. The settings in config.json are loaded when the plug-in first uses them,
// so a plug-in that never does is not stopped by a bad file.
std::unique_ptr<PluginContext> createPluginContext(const std::string& plugin_dir,
                                                   std::shared_ptr<ReadWriter> core_config) {
  std::string path = skyloft::configuration::config_helpers::JoinPath({plugin_dir, "config.json"});
  return std::make_unique<pluginContext>(std::move(core_config), NewPluginConfig(path), plugin_dir);
}

std::unique_ptr<PluginContext> GetPluginContext(const std::string& plugin_name) {
  // The handler is passed at construction, so it is in place for errors from the first load
  // onwards.
  auto config = skyloft::configuration::core_config::NewCoreConfig(StopOnConfigurationError);
  return createPluginContext(skyloft::configuration::config_helpers::PluginDir(plugin_name),
                             std::move(config));
}

std::unique_ptr<PluginContext> GetPluginContext(const std::string& plugin_name, OpenedHostConfig host) {
  // Done before the context is built, so errors held since the configuration was opened end the
  // run before a command can use it. Later errors reach the same handler.
  host.errors.Forward(StopOnConfigurationError);
  return createPluginContext(skyloft::configuration::config_helpers::PluginDir(plugin_name),
                             std::move(host.config));
}

}  // namespace sdk::plugin
