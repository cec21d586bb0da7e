#pragma once

#include "plugin/api/paging.h"
#include "plugin/api/send.h"
#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/transport.h"
#include "sdk/plugin/plugin_context.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plugin::api {

// Amends a request before it is sent; an error stops the call.
using BeforeHandler = std::function<sdk::common::Error(sdk::common::rest::Request&)>;

// What a catalog client takes from the context apart from the token, so
// that the clients of one run can derive it once and share it: the
// transport and the headers of every call but Authorization.
struct ClientSetup {
  std::shared_ptr<sdk::common::rest::Transport> Transport;
  sdk::common::rest::Header Header;
};

// The setup from the context as it is now: `transport`, or when it is null
// the transport of httpClient with certificates not verified when the
// plug-in setting ConsoleApiSkipSSLValidation is true or the context
// disables SSL validation; the User-Agent and Accept-Language headers of
// defaultHeader.
ClientSetup NewClientSetup(sdk::plugin::PluginContext& context,
                           std::shared_ptr<sdk::common::rest::Transport> transport = nullptr);

// The client of a catalog service (the console API, the BSS catalog API):
// the plug-in's headers on every call, one token refresh and retry after a
// 401 answer, error answers mapped by the service's handler, and paging.
// Used by one command on one thread.
class Client : public RequestVerbs<Client, nlohmann::json> {
 public:
  // Over NewClientSetup(context). `endpoint` is the base address without a
  // trailing "/" (empty: paths are absolute addresses). `before` may be
  // empty.
  Client(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context,
         BeforeHandler before = nullptr);
  // Over a given setup, with the UAA token as the context has it now.
  Client(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context, ClientSetup setup,
         BeforeHandler before = nullptr);

  // Runs the hook, then sendWithRefresh with the UAA token refresh and the
  // service's error handler. The hook is not run again for the retry.
  ClientResult Send(sdk::common::rest::Request request, sdk::common::rest::BodyTarget result = {});

  // Walks a paged list: GETs `path`, hands each element of the page's
  // "resources" array, decoded by `decode`, to `callback` in order, then
  // follows "next_url" (a path, joined to the endpoint) until it is empty.
  // `callback` returns false to stop at once (no further element or page).
  // A page whose "resources" is null is empty; a page without it, or an
  // element that does not decode, gives "Error parsing JSON: <why>".
  // Returns the last answer, or the first error.
  template <typename T>
  ClientResult GetPaginated(std::string_view path, const ResourceDecoder<T>& decode,
                            const ResourceCallback<T>& callback) {
    TypedResourceSink<T> sink(decode, callback);
    return walkPages(path, sink);
  }

  // The absolute address of a path: the path unchanged when the endpoint is
  // empty, else the endpoint followed by the cleaned path.
  std::string URL(std::string_view path) const;

  // The headers every request carries unless it sets its own.
  const sdk::common::rest::Header& DefaultHeader() const { return client.DefaultHeader; }

 private:
  ClientResult walkPages(std::string_view path, ResourceSink& sink);

  std::string endpoint;
  ErrorHandler onError;
  sdk::plugin::PluginContext* context;
  sdk::common::rest::Client client;
  BeforeHandler before;
};

Client NewClient(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context,
                 BeforeHandler before = nullptr);

// The transport of the catalog clients: proxies from the environment, no
// compressed answers, the context's time limit, every exchange traced;
// certificates not verified when `skipSSLValidation` is set. With
// `wholeExchanges` the trace holds each exchange in one piece (for clients
// that send from several threads at once).
std::shared_ptr<sdk::common::rest::Transport> httpClient(bool skipSSLValidation,
                                                         sdk::plugin::PluginContext& context,
                                                         bool wholeExchanges = false);

// The plug-in's product identification: "offerkeep CLI plugin v <version>
// /<operating system>".
std::string userAgent();

// The headers of every catalog call: User-Agent, the UAA token as the
// context has it, and one Accept-Language value per tag of acceptLangs.
sdk::common::rest::Header defaultHeader(sdk::plugin::PluginContext& context);

}  // namespace plugin::api
