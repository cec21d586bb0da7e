#include "plugin/commands/console_api.h"

#include "plugin/api/service_clients.h"
#include "plugin/errors/errors.h"
#include "plugin/helpers/endpoints.h"
#include "plugin/i18n/i18n.h"
#include "sdk/common/rest/request.h"
#include "sdk/skyloft/terminal/color.h"

#include <nlohmann/json.hpp>

namespace plugin::commands {

using i18n::T;
using sdk::common::Error;
namespace terminal = sdk::skyloft::terminal;

namespace {

constexpr std::string_view kEndpointKey = "ConsoleApiEndpoint";
constexpr std::string_view kSkipSSLKey = "ConsoleApiSkipSSLValidation";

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
  UI = &ui;
  Context = &context;
}

Error ConsoleAPI::Run(const sdk::common::cli::Context& c) {
  sdk::plugin::PluginConfig& config = Context->PluginConfig();

  if (c.Bool("unset")) {
    UI->Say(T("Unsetting console api endpoint..."));
    if (Error err = config.EraseMany({std::string(kEndpointKey), std::string(kSkipSSLKey)})) return err;
    UI->Ok();
    UI->Say("\n" + T("No console api endpoint set."));
    return nullptr;
  }

  switch (c.Args().size()) {
    case 0:
      return showAPIEndpoint(config);
    case 1:
      return setAPIEndpoint(c.Args()[0], c.Bool("skip-ssl-validation"));
    default:
      return errors::ErrInvalidUsage;
  }
}

Error ConsoleAPI::showAPIEndpoint(sdk::plugin::PluginConfig& config) {
  if (!config.Exists(kEndpointKey)) {
    UI->Say(T("No console api endpoint set. Use '{{.Command}}' to set a console endpoint.",
              {{"Command", terminal::CommandColor("sk catalog console-api")}}));
    return nullptr;
  }
  auto [endpoint, err] = config.GetString(kEndpointKey);
  if (err) return err;
  UI->Say(T("Console API endpoint: ") + terminal::EntityNameColor(endpoint));
  return nullptr;
}

Error ConsoleAPI::setAPIEndpoint(const std::string& endpoint, bool skipSSLValidation) {
  UI->Say(T("Setting console api endpoint to {{.Endpoint}}...",
            {{"Endpoint", terminal::EntityNameColor(endpoint)}}));
  std::string normalized = helpers::NormalizeEndpoint(endpoint);

  sdk::common::rest::Client probe = api::NewConsoleProbeClient(skipSSLValidation, *Context);
  if (Error err = probe.Do(sdk::common::rest::NewRequest("GET", normalized)).Err) return err;

  sdk::plugin::PluginConfig& config = Context->PluginConfig();
  nlohmann::json values = nlohmann::json::object();
  values[kEndpointKey] = normalized;
  values[kSkipSSLKey] = skipSSLValidation;
  if (Error err = config.SetMany(values)) return err;
  UI->Ok();
  UI->Say(T("Console API endpoint: ") + terminal::EntityNameColor(normalized));
  return nullptr;
}

}  // namespace plugin::commands
