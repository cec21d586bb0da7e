#include "plugin/api/client.h"

#include "plugin/api/accept_langs.h"
#include "plugin/api/clean_path.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/t.h"
#include "plugin/version/version.h"
#include "sdk/common/json/decode.h"
#include "sdk/skyloft/http/trace_logging_transport.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
namespace rest = sdk::common::rest;
using sdk::common::Error;

namespace {

constexpr std::string_view kUserAgentPrefix = "offerkeep CLI plugin v";

constexpr std::string_view osName() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "linux";
#endif
}

// The decoded envelope of one page; other keys of the page are ignored.
struct PaginatedResources {
  std::string NextURL;
  // Absent when the page has no "resources" key.
  std::optional<nlohmann::json> ResourcesBytes;
};

Error decodePage(const nlohmann::json& value, PaginatedResources& page) {
  if (value.is_null()) return nullptr;
  if (!value.is_object())
    return sdk::common::NewError("cannot decode a page from a JSON " + sdk::common::json::KindName(value));
  if (const nlohmann::json* next = sdk::common::json::Field(value, "next_url"); next && !next->is_null()) {
    if (!next->is_string())
      return sdk::common::NewError("next_url: expected a string, got " + sdk::common::json::KindName(*next));
    page.NextURL = next->get<std::string>();
  }
  if (const nlohmann::json* resources = sdk::common::json::Field(value, "resources"))
    page.ResourcesBytes = *resources;
  return nullptr;
}

Error parsingError(std::string_view why) {
  return sdk::common::NewError(i18n::T("Error parsing JSON") + ": " + std::string(why));
}

}  // namespace

std::shared_ptr<rest::Transport> httpClient(bool skipSSLValidation, sdk::plugin::PluginContext& context) {
  rest::TransportOptions options;
  options.SkipSSLValidation = skipSSLValidation;
  std::int64_t seconds = context.HTTPTimeout();
  options.Timeout = std::chrono::seconds(seconds > 0 ? seconds : 0);
  return sdk::skyloft::http::NewTraceLoggingTransport(rest::NewHTTPTransport(options));
}

rest::Header defaultHeader(sdk::plugin::PluginContext& context) {
  rest::Header header;
  header.Set("User-Agent", std::string(kUserAgentPrefix) + " " + version::PLUGIN_VERSION.String() + " /" +
                               std::string(osName()));
  // The stored token carries its own scheme word.
  if (std::string token = context.UAAToken(); !token.empty()) header.Set("Authorization", token);
  for (std::string& tag :
       acceptLangs(context.Locale(), i18n::detection::SystemLocaleDetector().DetectLocale()))
    header.Add("Accept-Language", tag);
  return header;
}

Client::Client(std::string endpointBase, ErrorHandler errorHandler, sdk::plugin::PluginContext& pluginContext,
               BeforeHandler beforeSend)
    : endpoint(std::move(endpointBase)),
      onError(std::move(errorHandler)),
      context(&pluginContext),
      before(std::move(beforeSend)) {
  auto [skip, err] = pluginContext.PluginConfig().GetBool("ConsoleApiSkipSSLValidation");
  client.HTTPClient = httpClient((skip && !err) || pluginContext.IsSSLDisabled(), pluginContext);
  client.DefaultHeader = defaultHeader(pluginContext);
}

Client NewClient(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context,
                 BeforeHandler before) {
  return Client(std::move(endpoint), std::move(onError), context, std::move(before));
}

ClientResult Client::Send(rest::Request request, rest::BodyTarget result) {
  if (before) {
    if (Error err = before(request)) return {rest::HTTPResponse{}, err};
  }
  rest::DoResult attempt = client.Do(request, result);
  if (attempt.Response && attempt.Response->StatusCode == 401) {
    sdk::common::Result<std::string> token = context->RefreshUAAToken();
    if (!token) {
      return {*attempt.Response,
              sdk::common::NewError(i18n::T("Login expired. Use 'sk login' to relogin and try again.\n"))};
    }
    client.DefaultHeader.Set("Authorization", *token);
    attempt = client.Do(request, result);
  }
  ClientResult out{attempt.Response.value_or(rest::HTTPResponse{}), attempt.Err};
  if (auto answer = sdk::common::As<rest::ErrorResponse>(attempt.Err))
    out.Err = onError(ErrorResponse{answer->StatusCode, answer->Message});
  return out;
}

ClientResult Client::Get(std::string_view path, rest::BodyTarget result) {
  return Send(rest::NewRequest("GET", URL(path)), std::move(result));
}

ClientResult Client::Put(std::string_view path, const nlohmann::json& body, rest::BodyTarget result) {
  return Send(std::move(rest::NewRequest("PUT", URL(path)).Body(body)), std::move(result));
}

ClientResult Client::Patch(std::string_view path, const nlohmann::json& body, rest::BodyTarget result) {
  return Send(std::move(rest::NewRequest("PATCH", URL(path)).Body(body)), std::move(result));
}

ClientResult Client::Post(std::string_view path, const nlohmann::json& body, rest::BodyTarget result) {
  return Send(std::move(rest::NewRequest("POST", URL(path)).Body(body)), std::move(result));
}

ClientResult Client::Delete(std::string_view path) { return Send(rest::NewRequest("DELETE", URL(path))); }

std::string Client::URL(std::string_view path) const {
  if (endpoint.empty()) return std::string(path);
  return endpoint + cleanPath(path);
}

ClientResult Client::walkPages(std::string_view path, const PageHandler& page) {
  std::string current(path);
  ClientResult last;
  while (!current.empty()) {
    PaginatedResources resources;
    last = Get(current, [&resources](const nlohmann::json& value) { return decodePage(value, resources); });
    if (last.Err) return last;
    if (!resources.ResourcesBytes) {
      last.Err = parsingError("the page has no resources");
      return last;
    }
    std::vector<const nlohmann::json*> elements;
    if (const nlohmann::json& list = *resources.ResourcesBytes; list.is_array()) {
      elements.reserve(list.size());
      for (const nlohmann::json& element : list) elements.push_back(&element);
    } else if (!list.is_null()) {
      last.Err = parsingError("resources: expected an array, got " + sdk::common::json::KindName(list));
      return last;
    }
    PageOutcome outcome = page(elements);
    if (outcome.err) {
      last.Err = parsingError(outcome.err->Error());
      return last;
    }
    if (outcome.stop) return last;
    current = resources.NextURL;
  }
  return last;
}

}  // namespace plugin::api
