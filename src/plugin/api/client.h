#pragma once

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

// An error answer of a catalog service, as handed to an ErrorHandler.
struct ErrorResponse {
  int StatusCode = 0;
  std::string ResponseText;
};

// Turns a service's error answer into the error returned to the caller.
using ErrorHandler = std::function<sdk::common::Error(const ErrorResponse&)>;
// Amends a request before it is sent; an error stops the call.
using BeforeHandler = std::function<sdk::common::Error(sdk::common::rest::Request&)>;

// The outcome of one call. Response is always there: when nothing was
// received (the hook failed, the transport failed) it is an empty answer
// with status 0. Callers may read the status even when Err is set.
struct ClientResult {
  sdk::common::rest::HTTPResponse Response;
  sdk::common::Error Err;
};

// The client of a catalog service (the console API, the BSS catalog API):
// the plug-in's headers on every call, one token refresh and retry after a
// 401 answer, error answers mapped by the service's handler, and paging.
// Used by one command on one thread.
class Client {
 public:
  // Builds the HTTP client and the default headers once, from the context as
  // it is now. `endpoint` is the base address without a trailing "/" (empty:
  // paths are absolute addresses). `before` may be empty.
  Client(std::string endpoint, ErrorHandler onError, sdk::plugin::PluginContext& context,
         BeforeHandler before = nullptr);

  // Runs the hook, then sends the request, decoding a success body into
  // `result` (none: the body is not read). After a 401 answer the UAA token is
  // refreshed through the context and the request is sent once more with the
  // new token (the hook is not run again); a failed refresh gives "Login
  // expired..." with the 401 answer. An error answer of the last attempt goes
  // through onError; other errors (transport, decoding) come back unchanged.
  ClientResult Send(sdk::common::rest::Request request, sdk::common::rest::BodyTarget result = {});

  ClientResult Get(std::string_view path, sdk::common::rest::BodyTarget result = {});
  ClientResult Put(std::string_view path, const nlohmann::json& body,
                   sdk::common::rest::BodyTarget result = {});
  ClientResult Patch(std::string_view path, const nlohmann::json& body,
                     sdk::common::rest::BodyTarget result = {});
  ClientResult Post(std::string_view path, const nlohmann::json& body,
                    sdk::common::rest::BodyTarget result = {});
  ClientResult Delete(std::string_view path);

  // Walks a paged list: GETs `path`, hands each element of the page's
  // "resources" array, decoded by `decode`, to `callback` in order, then
  // follows "next_url" until it is empty. `callback` returns false to stop at
  // once (no further element or page). A page whose "resources" is null is
  // empty; a page without it, or an element that does not decode, gives
  // "Error parsing JSON: <why>". Returns the last answer.
  template <typename T>
  ClientResult GetPaginated(std::string_view path,
                            const std::function<sdk::common::Error(const nlohmann::json&, T&)>& decode,
                            const std::function<bool(const T&)>& callback) {
    return walkPages(path, [&](const std::vector<const nlohmann::json*>& elements) -> PageOutcome {
      std::vector<T> items;
      items.reserve(elements.size());
      for (const nlohmann::json* element : elements) {
        T item{};
        if (sdk::common::Error err = decode(*element, item)) return {err, false};
        items.push_back(std::move(item));
      }
      for (const T& item : items)
        if (!callback(item)) return {nullptr, true};
      return {nullptr, false};
    });
  }

  // The absolute address of a path: the path unchanged when the endpoint is
  // empty, else the endpoint followed by the cleaned path.
  std::string URL(std::string_view path) const;

  // The headers every request carries unless it sets its own.
  const sdk::common::rest::Header& DefaultHeader() const { return client.DefaultHeader; }

 private:
  // A page's decoding error (reported as "Error parsing JSON"), or whether
  // the callback asked to stop.
  struct PageOutcome {
    sdk::common::Error err;
    bool stop = false;
  };
  using PageHandler = std::function<PageOutcome(const std::vector<const nlohmann::json*>& elements)>;
  ClientResult walkPages(std::string_view path, const PageHandler& page);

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
// certificates not verified when `skipSSLValidation` is set.
std::shared_ptr<sdk::common::rest::Transport> httpClient(bool skipSSLValidation,
                                                         sdk::plugin::PluginContext& context);

// The headers of every catalog call: User-Agent, the UAA token as the
// context has it, and one Accept-Language value per tag of acceptLangs.
sdk::common::rest::Header defaultHeader(sdk::plugin::PluginContext& context);

}  // namespace plugin::api
