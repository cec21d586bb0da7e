#include "plugin/commands/console_api.h"

#include "plugin/api/endpoints.h"
#include "plugin/api/service_clients.h"
#include "plugin/commands/guards.h"
#include "plugin/commands/shown.h"
#include "plugin/errors/errors.h"
#include "plugin/i18n/t.h"
#include "sdk/common/rest/request.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/sanitize.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
namespace terminal = sdk::skyloft::terminal;

namespace {

// Both keys are names in the stored settings: changing one would leave values saved under the old
// name unread.
constexpr std::string_view kEndpointKey = "ConsoleApiEndpoint";
constexpr std::string_view kSkipSSLKey = "ConsoleApiSkipSSLValidation";

// {"console_api": {"endpoint", "skip_ssl_validation"}}: the stored pair, null
// for an endpoint that is not stored.
nlohmann::ordered_json consoleAPIRecord(const std::optional<std::string>& endpoint, bool skip) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  // A password in the address's user part stays out of the document, as it
  // stays out of every error that shows an address.
  record["endpoint"] = endpoint ? nlohmann::ordered_json(sdk::skyloft::trace::MaskURLPasswords(*endpoint))
                                : nlohmann::ordered_json();
  record["skip_ssl_validation"] = skip;
  return {{"console_api", std::move(record)}};
}

}  // namespace

command::CommandMetadata ConsoleAPI::GetMetadata() {
  return {
      .Namespace = "catalog",
      .Name = "console-api",
      .Description = T("Set or view targeted console API endpoint"),
      .Usage = T("skyloft catalog console-api [API_ENDPOINT] [--unset] [--skip-ssl-validation]"),
      .Flags =
          std::vector<sdk::common::cli::Flag>{
              {"unset", T("Remove console api endpoint targeting"), false},
              {"skip-ssl-validation", T("Skip verification of the API endpoint. Not recommended!"), false},
          },
  };
}

void ConsoleAPI::Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  ui_ = &ui;
  context_ = &context;
}

sdk::common::Result<ConsoleAPIOptions> ConsoleAPI::parseArgs(const sdk::common::cli::Context& c) const {
  ConsoleAPIOptions options;
  if (c.Bool("unset")) {
    options.Unset = true;
    return options;
  }
  if (c.Args().size() > 1) return sdk::common::Fail(errors::ErrInvalidUsage);
  if (c.Args().size() == 1) {
    // A blank address would be probed as "https://" and fail in the transport.
    if (Error err = checkNotBlank(c.Args()[0], "API_ENDPOINT")) return sdk::common::Fail(err);
    options.Endpoint = c.Args()[0];
  }
  options.SkipSSLValidation = c.Bool("skip-ssl-validation");
  return options;
}

Error ConsoleAPI::run(const ConsoleAPIOptions& options) {
  sdk::plugin::PluginConfig& config = context_->PluginConfig();
  // Unset is tested first and wins over an address, should options built by hand hold both.
  if (options.Unset) return unsetAPIEndpoint(config);
  if (options.Endpoint) return setAPIEndpoint(*options.Endpoint, options.SkipSSLValidation);
  return showAPIEndpoint(config);
}

Error ConsoleAPI::unsetAPIEndpoint(sdk::plugin::PluginConfig& config) {
  ui_->Say(T("Unsetting console api endpoint..."));
  if (Error err = config.EraseMany({std::string(kEndpointKey), std::string(kSkipSSLKey)})) return err;
  if (report().JSON()) report().SetResult(consoleAPIRecord(std::nullopt, false));
  ui_->Ok();
  ui_->Say("\n" + T("No console api endpoint set."));
  return nullptr;
}

Error ConsoleAPI::showAPIEndpoint(sdk::plugin::PluginConfig& config) {
  if (!config.Exists(kEndpointKey)) {
    if (report().JSON()) report().SetResult(consoleAPIRecord(std::nullopt, false));
    ui_->Say(T("No console api endpoint set. Use '{{.Command}}' to set a console endpoint.",
               {{"Command", terminal::CommandColor("sk catalog console-api")}}));
    return nullptr;
  }
  sdk::common::Result<std::string> endpoint = config.GetString(kEndpointKey);
  if (!endpoint) return endpoint.error();
  if (report().JSON()) {
    // As the catalog clients read it: a value that is not a boolean leaves
    // verification on.
    report().SetResult(consoleAPIRecord(*endpoint, config.GetBool(kSkipSSLKey).value_or(false)));
  }
  ui_->Say(T("Console API endpoint: ") + shownName(*endpoint));
  return nullptr;
}

Error ConsoleAPI::setAPIEndpoint(const std::string& endpoint, bool skipSSLValidation) {
  ui_->Say(T("Setting console api endpoint to {{.Endpoint}}...", {{"Endpoint", shownName(endpoint)}}));
  std::string normalized = api::NormalizeEndpoint(endpoint);

  sdk::common::rest::Client probe = api::NewConsoleProbeClient(skipSSLValidation, *context_);
  if (Error err = sdk::common::ErrorOf(probe.Do(sdk::common::rest::NewRequest("GET", normalized))))
    return err;

  sdk::plugin::PluginConfig& config = context_->PluginConfig();
  // One write, so that the address never stays with another address's choice.
  nlohmann::json values = nlohmann::json::object();
  values[kEndpointKey] = normalized;
  values[kSkipSSLKey] = skipSSLValidation;
  if (Error err = config.SetMany(values)) return err;
  if (report().JSON()) report().SetResult(consoleAPIRecord(normalized, skipSSLValidation));
  ui_->Ok();
  ui_->Say(T("Console API endpoint: ") + shownName(normalized));
  return nullptr;
}

}  // namespace plugin::commands
