#pragma once

#include "plugin/api/client/token.h"
#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace plugin::api::client {

// An error answer of a service, as handed to an ErrorHandler.
struct ErrorResponse {
  int StatusCode = 0;
  std::string ResponseText;
};

// Turns a service's error answer into the error returned to the caller.
using ErrorHandler = std::function<sdk::common::Error(const ErrorResponse&)>;

// The outcome of one call of a service client: the answer, or the error.
using ClientResult = sdk::common::Result<sdk::common::rest::HTTPResponse>;

// The error of a call that received an error answer: the ErrorHandler's
// error (or "Login expired...") together with the answer's status. Its text
// is that of Err, and As<T> finds Err's kind through it.
class AnswerError : public sdk::common::ErrorValue {
 public:
  AnswerError(int status_code, sdk::common::Error err) : StatusCode(status_code), Err(std::move(err)) {}
  std::string Error() const override { return Err->Error(); }
  std::shared_ptr<const sdk::common::ErrorValue> Unwrap() const override { return Err; }

  const int StatusCode;
  const sdk::common::Error Err;
};

// The status of the answer a call received: the response's, or the one an
// AnswerError keeps; 0 when nothing was received (a hook failed, the
// transport failed) or the error is not about an answer.
int AnswerStatus(const sdk::common::Error& err);
int AnswerStatus(const ClientResult& result);

// The send path of every catalog client. Sends the request through
// `client`, decoding a success body into `result`. After a 401 answer the
// token is renewed (given the client's default Authorization that the
// request carried), made the client's default Authorization (so every later
// call carries it) and the same request is sent once more; its outcome
// replaces the first. A failed renewal gives "Login expired..." in an
// AnswerError with status 401. An error answer of the last attempt goes
// through `onError`, which receives its status and body, and its error
// comes back in an AnswerError with the status (when it gives no error, the
// rest::ErrorResponse does); any other error (transport, decoding) comes
// back unchanged.
ClientResult sendWithRefresh(sdk::common::rest::Client& client, const sdk::common::rest::Request& request,
                             const sdk::common::rest::BodyTarget& result, Token& token,
                             const ErrorHandler& onError);

// The one-request calls of a catalog client: each sends a request with the
// method to Derived::URL(path), with the body (a JSON value of either kind)
// encoded as JSON, through Derived::Send.
template <typename Derived>
class RequestVerbs {
 public:
  ClientResult Get(std::string_view path, sdk::common::rest::BodyTarget result = {}) {
    return call("GET", path, std::move(result));
  }
  template <typename JSON = nlohmann::json>
  ClientResult Put(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("PUT", path, std::move(result), &body);
  }
  template <typename JSON = nlohmann::json>
  ClientResult Patch(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("PATCH", path, std::move(result), &body);
  }
  template <typename JSON = nlohmann::json>
  ClientResult Post(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("POST", path, std::move(result), &body);
  }
  ClientResult Delete(std::string_view path) { return call("DELETE", path, {}); }

 private:
  template <typename JSON = std::nullptr_t>
  ClientResult call(const char* method, std::string_view path, sdk::common::rest::BodyTarget result,
                    const JSON* body = nullptr) {
    Derived& self = static_cast<Derived&>(*this);
    sdk::common::rest::Request request(method, self.URL(path));
    if constexpr (!std::is_same_v<JSON, std::nullptr_t>) request.Body(*body);
    return self.Send(std::move(request), std::move(result));
  }
};

}  // namespace plugin::api::client
