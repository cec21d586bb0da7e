#pragma once

#include "plugin/api/client/paging.h"
#include "plugin/api/client/send.h"
#include "plugin/api/client/token.h"
#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/url.h"
#include "sdk/plugin/plugin_context.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plugin::api::client {

// Amends a request before it is sent; an error stops the call.
using BeforeHandler = std::function<sdk::common::Error(sdk::common::rest::Request&)>;

// What a client takes from the context apart from the token, so that the
// clients of one run can derive it once and share it: the transport and
// the headers of every call but Authorization.
struct ClientSetup {
  std::shared_ptr<sdk::common::rest::Transport> Transport;
  sdk::common::rest::Header Header;
};

// What a client knows of the service it talks to.
struct Service {
  // The base address without a trailing "/" (empty: paths are absolute
  // addresses).
  std::string Endpoint;
  // Turns the service's error answers into the caller's errors.
  ErrorHandler OnError;
  // Run on every request before it is first sent; may be empty.
  BeforeHandler Before;
  // How the service lays out its paged lists.
  const PageFormat* Pages = &kCatalogPages;
  // Whether a request carries an empty Authorization when no token is
  // stored, rather than none.
  bool SendsEmptyToken = false;
};

// The client of a catalog service (the console API, the BSS catalog API,
// the resource catalog): the setup's headers and the token on every call
// that does not set them itself, one token renewal and retry after a 401
// answer, error answers mapped by the service's handler, and the walk over
// paged lists. A client is used on one thread; the clients of a Fork share
// the token and renew it once for all of them.
class Client : public RequestVerbs<Client> {
 public:
  Client(Service service, ClientSetup setup, std::shared_ptr<Token> token);

  Client(Client&&) = default;
  Client& operator=(Client&&) = default;

  // Runs the hook, then sendWithRefresh with the token and the service's
  // error handler. The hook is not run again for the retry.
  ClientResult Send(sdk::common::rest::Request request, sdk::common::rest::BodyTarget result = {});

  // Walks a paged list from `path` (through URL) or from the absolute
  // address `url` (URL not applied): each page is read by the service's
  // PageFormat, its elements decoded by `decode` and then handed to
  // `callback` in order; the next link is followed by the format's rule.
  // `callback` returns false to stop at once (no further element or page).
  // The walk ends on a page without a next link, on the first error, and on
  // a next link to a page this walk has read. Returns the last answer, or
  // the first error.
  template <typename T>
  ClientResult GetPaginated(std::string_view path, const ResourceDecoder<T>& decode,
                            const ResourceCallback<T>& callback) {
    TypedResourceSink<T> sink(decode, callback);
    return walkPages(PageAddress{URL(path), std::nullopt}, sink);
  }
  template <typename T>
  ClientResult GetPaginated(sdk::common::rest::URL url, const ResourceDecoder<T>& decode,
                            const ResourceCallback<T>& callback) {
    TypedResourceSink<T> sink(decode, callback);
    std::string text = url.String();
    return walkPages(PageAddress{std::move(text), std::move(url)}, sink);
  }

  // The absolute address of a path: the path unchanged when the endpoint is
  // empty, else the endpoint followed by the cleaned path.
  std::string URL(std::string_view path) const;

  // A client of the same service and token over another transport, for
  // another thread.
  Client Fork(std::shared_ptr<sdk::common::rest::Transport> transport) const;

 private:
  ClientResult walkPages(PageAddress first, ResourceSink& sink);
  // The token's value as this client's default Authorization.
  void takeToken();

  Service service_;
  sdk::common::rest::Client client_;
  std::shared_ptr<Token> token_;
};

// The transport of the catalog clients: proxies from the environment, no
// compressed answers, the context's time limit, every exchange traced;
// certificates not verified when `skipSSLValidation` is set. With
// `wholeExchanges` the trace holds each exchange in one piece (for clients
// that send from several threads at once).
std::shared_ptr<sdk::common::rest::Transport> NewCatalogTransport(bool skipSSLValidation,
                                                                  sdk::plugin::PluginContext& context,
                                                                  bool wholeExchanges = false);

// The plug-in's product identification: "offerkeep CLI plugin v <version>
// /<operating system>".
std::string userAgent();

}  // namespace plugin::api::client
