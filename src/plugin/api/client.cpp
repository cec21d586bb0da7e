/*
 * Sends requests to a catalog service with the plug-in's headers and walks its paged lists.
 * NewClientSetup gathers the transport and the headers without the token, and the Client
 * constructor adds the UAA token to its own headers. Send puts a request through the optional hook
 * and on to sendWithRefresh. walkPages fetches a page with Get, has the sink decode it while the
 * parsed answer exists, hands the elements out once the call has succeeded, and then moves to the
 * next link.
 */
#include "plugin/api/client.h"

#include "plugin/api/accept_langs.h"
#include "plugin/i18n/detection/detection.h"
#include "plugin/i18n/t.h"
#include "plugin/version/version.h"
#include "sdk/common/json/decode.h"
#include "sdk/platform/process.h"
#include "sdk/skyloft/http/trace_logging_transport.h"

#include <nlohmann/json.hpp>

namespace plugin::api {
namespace rest = sdk::common::rest;
using sdk::common::Error;

namespace {

constexpr std::string_view kUserAgentPrefix = "offerkeep CLI plugin v";

// The decoded envelope of one page; other keys of the page are ignored.
struct PaginatedResources {
  std::string NextURL;
  // Null when the page has no "resources" key. Points into the parsed
  // answer, so it is read while the answer is decoded.
  const nlohmann::json* ResourcesBytes = nullptr;
};

// A null page is accepted and leaves `page` untouched, so ResourcesBytes stays null and walkPages
// reports the missing resources. An absent or null next_url leaves NextURL empty, which ends the
// walk after this page.
Error decodePage(const nlohmann::json& value, PaginatedResources& page) {
  if (value.is_null()) return nullptr;
  if (!value.is_object())
    return sdk::common::NewError("cannot decode a page from a JSON " + sdk::common::json::KindName(value));
  if (const nlohmann::json* next = sdk::common::json::Field(value, "next_url"); next && !next->is_null()) {
    if (!next->is_string())
      return sdk::common::NewError("next_url: expected a string, got " + sdk::common::json::KindName(*next));
    page.NextURL = next->get<std::string>();
  }
  // A missing key gives a null pointer, while "resources": null gives a pointer to a JSON null.
  // walkPages rejects the first and takes the second as an empty page.
  page.ResourcesBytes = sdk::common::json::Field(value, "resources");
  return nullptr;
}

Error parsingError(std::string_view why) {
  return sdk::common::NewError(i18n::T("Error parsing JSON") + ": " + std::string(why));
}

// The headers of every catalog call but Authorization.
rest::Header runHeader(sdk::plugin::PluginContext& context) {
  rest::Header header;
  header.Set("User-Agent", userAgent());
  for (std::string& tag :
       acceptLangs(context.Locale(), i18n::detection::SystemLocaleDetector().DetectLocale()))
    header.Add("Accept-Language", tag);
  return header;
}

// An empty token changes nothing: no Authorization is added, and one already in the header stays.
void setToken(rest::Header& header, sdk::plugin::PluginContext& context) {
  // The stored token carries its own scheme word.
  if (std::string token = context.UAAToken(); !token.empty()) header.Set("Authorization", token);
}

}  // namespace

std::shared_ptr<rest::Transport> httpClient(bool skipSSLValidation, sdk::plugin::PluginContext& context,
                                            bool wholeExchanges) {
  rest::TransportOptions options;
  options.SkipSSLValidation = skipSSLValidation;
  options.Timeout = rest::TimeLimit(context.HTTPTimeout());
  return sdk::skyloft::http::NewTraceLoggingTransport(rest::NewHTTPTransport(options), wholeExchanges);
}

std::string userAgent() {
  return std::string(kUserAgentPrefix) + " " + version::PLUGIN_VERSION.String() + " /" +
         std::string(sdk::platform::OSName());
}

rest::Header defaultHeader(sdk::plugin::PluginContext& context) {
  rest::Header header = runHeader(context);
  setToken(header, context);
  return header;
}

ClientSetup NewClientSetup(sdk::plugin::PluginContext& context, std::shared_ptr<rest::Transport> transport) {
  // A given transport is used as it is; neither the plug-in setting nor the context's SSL flag is
  // then looked at.
  if (!transport) {
    bool skip = context.PluginConfig().GetBool("ConsoleApiSkipSSLValidation").value_or(false);
    transport = httpClient(skip || context.IsSSLDisabled(), context);
  }
  return {std::move(transport), runHeader(context)};
}

Client::Client(std::string endpointBase, ErrorHandler errorHandler, sdk::plugin::PluginContext& pluginContext,
               BeforeHandler beforeSend)
    : Client(std::move(endpointBase), std::move(errorHandler), pluginContext, NewClientSetup(pluginContext),
             std::move(beforeSend)) {}

Client::Client(std::string endpointBase, ErrorHandler errorHandler, sdk::plugin::PluginContext& pluginContext,
               ClientSetup setup, BeforeHandler beforeSend)
    : endpoint(std::move(endpointBase)),
      onError(std::move(errorHandler)),
      context(&pluginContext),
      before(std::move(beforeSend)) {
  client.HTTPClient = std::move(setup.Transport);
  client.DefaultHeader = std::move(setup.Header);
  // Must follow the move of the setup's header, which would otherwise overwrite the token.
  setToken(client.DefaultHeader, pluginContext);
}

Client NewClient(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context,
                 BeforeHandler before) {
  return Client(std::move(endpoint), std::move(onError), context, std::move(before));
}

ClientResult Client::Send(rest::Request request, rest::BodyTarget result) {
  if (before) {
    // A failing hook ends the call before anything is sent, and its error reaches the caller
    // without passing through onError.
    if (Error err = before(request)) return sdk::common::Fail(std::move(err));
  }
  return sendWithRefresh(
      client, request, result, [this](const std::string&) { return context->RefreshUAAToken(); }, onError);
}

std::string Client::URL(std::string_view path) const {
  if (endpoint.empty()) return std::string(path);
  // With an endpoint set, "v2//plans/" is appended as "/v2/plans" and an empty path as "/".
  return endpoint + rest::cleanPath(path);
}

ClientResult Client::walkPages(std::string_view path, ResourceSink& sink) {
  std::string current(path);
  ClientResult last;
  VisitedPages visited;
  while (!current.empty()) {
    // Pages are noted by their full address, so with an endpoint set "/a//b" and "/a/b" count as
    // the same page.
    if (Error err = visited.Visit(URL(current))) return sdk::common::Fail(std::move(err));
    // Fresh for each page: a NextURL kept from the page before would make a last page without
    // next_url look like a link to a page already read.
    PaginatedResources resources;
    // The elements are decoded from the parsed answer while it is there,
    // rather than from a copy of its resources.
    last = Get(current, [&resources, &sink](const nlohmann::json& value) -> Error {
      if (Error err = decodePage(value, resources)) return err;
      if (!resources.ResourcesBytes) return parsingError("the page has no resources");
      std::vector<const nlohmann::json*> elements;
      if (const nlohmann::json& list = *resources.ResourcesBytes; list.is_array()) {
        elements.reserve(list.size());
        for (const nlohmann::json& element : list) elements.push_back(&element);
      } else if (!list.is_null()) {
        return parsingError("resources: expected an array, got " + sdk::common::json::KindName(list));
      }
      if (Error err = sink.Decode(elements)) {
        // Passed on unwrapped so that callers can still tell it by its type; parsingError keeps
        // only the text.
        if (sdk::common::As<sdk::common::json::TooLargeError>(err)) return err;
        return parsingError(err->Error());
      }
      return nullptr;
    });
    if (!last) return last;
    // Reached only when the whole page has decoded. ResourcesBytes must not be read here, as the
    // parsed answer belongs to the Get call. A callback that stops the walk gives the successful
    // answer, not an error.
    if (!sink.HandOut()) return last;
    current = resources.NextURL;
  }
  return last;
}

}  // namespace plugin::api
