// sk api, login, target and config: what the host writes into its two
// configuration files.

#include "sk.h"

#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "sdk/skyloft/authentication/iam.h"
#include "sdk/skyloft/configuration/core_config/token_info.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <optional>

namespace sk {

namespace rest = sdk::common::rest;
namespace auth = sdk::skyloft::authentication;
namespace models = sdk::skyloft::models;
using nlohmann::json;

namespace {

// The choice about certificate checks is fixed when the transport is built, so the callers make a
// client for each use with the setting that applies then.
rest::Client NewClient(bool skip_ssl_validation) {
  rest::Client client;
  client.HTTPClient = rest::NewHTTPTransport({.SkipSSLValidation = skip_ssl_validation});
  return client;
}

// The platform's description of itself at <endpoint>/v2/info.
sdk::common::Result<json> FetchInfo(const std::string& endpoint, bool skip_ssl_validation) {
  json info;
  sdk::common::Result<rest::HTTPResponse> r =
      NewClient(skip_ssl_validation).Do(rest::NewRequest("GET", endpoint + "/v2/info"), info);
  if (!r) return sdk::common::Fail(r.error());
  // Callers read fields with value(), which throws on anything but an object, so other JSON such
  // as an array is turned into an error here.
  if (!info.is_object()) return sdk::common::Fail(sdk::common::NewError("the API answered no JSON object"));
  return info;
}

std::string Normalize(std::string endpoint) {
  if (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  if (endpoint.find("://") == std::string::npos) endpoint = "https://" + endpoint;
  return endpoint;
}

// An empty name matches the first entry. The result is empty when no name matches, or when the
// regions are absent or an empty list.
std::optional<models::Region> FindRegion(const json& info, const std::string& name) {
  for (const json& r : info.value("regions", json::array())) {
    if (name.empty() || r.value("name", "") == name) {
      return models::Region{r.value("id", ""), r.value("name", ""), r.value("type", "")};
    }
  }
  return std::nullopt;
}

void PrintTarget(const Config& config) {
  models::Account account = config->Account();
  std::cout << "API endpoint:   " << config->APIEndpoint() << "\n"
            << "Region:         " << config->Region().Name << "\n"
            << "User:           " << config->UserEmail() << "\n"
            << "Account:        " << account.Name << (account.GUID.empty() ? "" : " (" + account.GUID + ")")
            << "\n";
}

// Sets the region named (the platform's first when the name is empty).
int SelectRegion(const Config& config, const std::string& name) {
  // The regions are asked for anew on each call, over the endpoint and certificate setting that
  // Api stored. The configuration changes only once the region is found, so a failure keeps the
  // former region.
  auto info = FetchInfo(config->APIEndpoint(), config->IsSSLDisabled());
  if (!info) return Fail(sdk::common::ErrorText(info.error()));
  std::optional<models::Region> region = FindRegion(*info, name);
  if (!region) return Fail("Region '" + name + "' was not found.");
  config->SetRegion(*region);
  return 0;
}

}  // namespace

// Without a URL it shows the stored values and sends no request. With one it fetches the
// platform's description first and changes the configuration only after that succeeds, so an
// endpoint that does not answer leaves the old settings in place.
int Api(const Config& config, const Args& args) {
  Args positionals = Positionals(args, {});
  if (positionals.empty()) {
    if (config->APIEndpoint().empty()) {
      std::cout << "No API endpoint set. Use 'sk api URL' to set one.\n";
    } else {
      std::cout << "API endpoint:   " << config->APIEndpoint() << "\nAPI version:    " << config->APIVersion()
                << "\n";
    }
    return 0;
  }
  if (positionals.size() > 1) return Fail("Incorrect usage: sk api [URL] [--skip-ssl-validation]");
  const std::string endpoint = Normalize(positionals[0]);
  const bool skip = HasFlag(args, "--skip-ssl-validation");
  std::cout << "Setting API endpoint to " << endpoint << "..." << std::endl;
  auto info = FetchInfo(endpoint, skip);
  if (!info) return Fail(sdk::common::ErrorText(info.error()));
  // Must run before SetAPIEndpoint: afterwards the two texts would be equal and the session of
  // another platform would be kept. Setting the same endpoint again does not clear the session.
  if (config->APIEndpoint() != endpoint) config->ClearSession();
  config->SetAPIEndpoint(endpoint);
  // Here and below, a field absent from the answer is stored as empty text, so no value of the
  // former platform is left behind.
  config->SetAPIVersion(info->value("api_version", ""));
  config->SetAuthenticationEndpoint(info->value("authorization_endpoint", ""));
  config->SetUAAEndpoint(info->value("token_endpoint", ""));
  config->SetDopplerEndpoint(info->value("doppler_logging_endpoint", ""));
  // Login and SelectRegion take the setting from here. Running sk api URL again without the flag
  // stores false and so turns validation back on.
  config->SetSSLDisabled(skip);
  config->SetIAMEndpoint(info->value("iam_endpoint", ""));
  config->SetConsoleEndpoint(info->value("console_endpoint", ""));
  std::cout << "OK\n\nAPI endpoint:   " << endpoint << "\nAPI version:    " << config->APIVersion() << "\n";
  return 0;
}

int Login(const Config& config, const Args& args) {
  bool has_key = false;
  const std::string key = OptionValue(args, {"--apikey"}, &has_key);
  const std::string user = OptionValue(args, {"-u"});
  const std::string password = OptionValue(args, {"-p"});
  const std::string region = OptionValue(args, {"-r"});
  // A key given with --apikey makes user and password unnecessary, and it takes precedence below
  // when both are present.
  if (!has_key && (user.empty() || password.empty())) {
    return Fail("Incorrect usage: sk login -u USER -p PASSWORD | --apikey KEY [-r REGION]");
  }
  if (config->APIEndpoint().empty()) return Fail("No API endpoint set. Use 'sk api URL' to set one.");
  std::cout << "API endpoint: " << config->APIEndpoint() << "\n\nAuthenticating..." << std::endl;
  // The token address is built from the IAM endpoint that Api stored, which is why an endpoint has
  // to be set before logging in.
  auto iam = auth::NewIAMAuthRepository(auth::IAMConfig{config->IAMEndpoint() + "/identity/token"},
                                        NewClient(config->IsSSLDisabled()));
  auto tokens = has_key ? iam->AuthenticateAPIKey(key) : iam->AuthenticatePassword(user, password);
  if (!tokens) return Fail(sdk::common::ErrorText(tokens.error()));
  config->SetIAMToken(tokens->IAM.String());
  config->SetIAMRefreshToken(tokens->IAM.RefreshToken);
  config->SetUAAToken(tokens->UAA.String());
  config->SetUAARefreshToken(tokens->UAA.RefreshToken);

  // The account is the one the IAM token names.
  namespace cc = sdk::skyloft::configuration::core_config;
  const std::string stored = config->IAMToken();
  // A token that cannot be decoded becomes "{}", and text that is not JSON becomes a discarded
  // value. Either way the account name ends up empty and the login goes on.
  json claims = json::parse(cc::decodeAccessToken(stored).value_or("{}"), nullptr, false);
  json account = claims.is_object() ? claims.value("account", json::object()) : json::object();
  config->SetAccount(models::Account{cc::NewIAMTokenInfo(stored).Accounts.AccountID,
                                     account.value("name", ""), config->Username()});
  // Without -r the region is empty, which selects the platform's first one. When this step fails,
  // the tokens and the account stored above stay in the configuration.
  if (int status = SelectRegion(config, region); status != 0) return status;
  std::cout << "OK\n\n";
  PrintTarget(config);
  return 0;
}

// Shows the target, after changing the region if -r has a value. A bare "-r" at the end counts as
// absent and only shows the target, while "-r=" passes an empty name and so selects the first
// region.
int Target(const Config& config, const Args& args) {
  bool has_region = false;
  const std::string region = OptionValue(args, {"-r"}, &has_region);
  if (has_region) {
    if (!config->IsLoggedIn()) return Fail("Not logged in. Use 'sk login' to log in.");
    if (int status = SelectRegion(config, region); status != 0) return status;
  }
  PrintTarget(config);
  return 0;
}

int ConfigCommand(const Config& config, const Args& args) {
  static const std::vector<std::string> locales = {"de_DE", "en_US", "es_ES", "fr_FR",   "it_IT",
                                                   "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"};
  bool locale_set = false, color_set = false, trace_set = false;
  const std::string locale = OptionValue(args, {"--locale"}, &locale_set);
  const std::string color = OptionValue(args, {"--color"}, &color_set);
  const std::string trace = OptionValue(args, {"--trace"}, &trace_set);
  // Presence is tested and not content, so "--trace=" is a valid call that stores an empty trace
  // value.
  if (!locale_set && !color_set && !trace_set) {
    return Fail("Incorrect usage: sk config --locale LOCALE|CLEAR | --color true|false | --trace VALUE");
  }
  // This check and the next come before the first setter, so one bad value keeps the others from
  // being stored: "--locale de_DE --color maybe" fails and leaves the locale as it was.
  if (locale_set && locale != "CLEAR" && std::find(locales.begin(), locales.end(), locale) == locales.end()) {
    std::string known;
    for (const std::string& l : locales) known += " " + l;
    return Fail("Unknown locale '" + locale + "'. Known locales:" + known);
  }
  if (color_set && color != "true" && color != "false") return Fail("--color takes true or false.");
  // CLEAR is not a locale itself; it is stored as empty text.
  if (locale_set) config->SetLocale(locale == "CLEAR" ? "" : locale);
  // The setting is passed on as text, which the check above has limited to "true" or "false".
  if (color_set) config->SetColorEnabled(color);
  if (trace_set) config->SetTrace(trace);
  std::cout << "OK\n";
  return 0;
}

}  // namespace sk
