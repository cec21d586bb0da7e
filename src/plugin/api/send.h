#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace plugin::api {

// An error answer of a service, as handed to an ErrorHandler.
struct ErrorResponse {
  int StatusCode = 0;
  std::string ResponseText;
};

// Turns a service's error answer into the error returned to the caller.
using ErrorHandler = std::function<sdk::common::Error(const ErrorResponse&)>;

// Gives the Authorization value to retry with after a request that carried
// `rejected` got a 401 answer (normally a new token from the token service,
// stored), or the refresh error.
using TokenRefresher = std::function<sdk::common::Result<std::string>(const std::string& rejected)>;

// The Authorization value shared by the clients of one service that send
// from several threads at once, so that an expired token is renewed once
// for all the requests that it failed.
class SharedToken {
 public:
  // `refresh` asks the token service for a new token and stores it.
  SharedToken(std::string token, std::function<sdk::common::Result<std::string>()> refresh);

  // The value requests carry now.
  std::string Current() const;
  // The value to retry with after a 401 to a request that carried
  // `rejected`. When `rejected` is still the current value, the token is
  // refreshed (other callers wait for that refresh and take its outcome);
  // when another caller has replaced it since, the newer value at once. A
  // failed refresh is kept: every later call gives the same error without
  // asking the token service again.
  sdk::common::Result<std::string> Renew(const std::string& rejected);

 private:
  mutable std::mutex mu_;
  std::string token_;
  sdk::common::Error failed_;
  std::function<sdk::common::Result<std::string>()> refresh_;
};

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

// The send path of every service client. Sends the request through
// `client`, decoding a success body into `result`. After a 401 answer the
// token is renewed with `refresh` (given the client's default Authorization
// that the request carried), made the client's default Authorization
// (so every later call carries it) and the same request is sent once more;
// its outcome replaces the first. A failed refresh gives "Login expired..."
// in an AnswerError with status 401. An error answer of the last attempt
// goes through `onError`, which receives its status and body, and its error
// comes back in an AnswerError with the status (when it gives no error, the
// rest::ErrorResponse does); any other error (transport, decoding) comes
// back unchanged.
ClientResult sendWithRefresh(sdk::common::rest::Client& client, const sdk::common::rest::Request& request,
                             const sdk::common::rest::BodyTarget& result, const TokenRefresher& refresh,
                             const ErrorHandler& onError);

// The one-request calls of a service client: each sends a request with the
// method to Derived::URL(path), with the body encoded as JSON, through
// Derived::Send.
template <typename Derived, typename JSON>
class RequestVerbs {
 public:
  ClientResult Get(std::string_view path, sdk::common::rest::BodyTarget result = {}) {
    return call("GET", path, nullptr, std::move(result));
  }
  ClientResult Put(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("PUT", path, &body, std::move(result));
  }
  ClientResult Patch(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("PATCH", path, &body, std::move(result));
  }
  ClientResult Post(std::string_view path, const JSON& body, sdk::common::rest::BodyTarget result = {}) {
    return call("POST", path, &body, std::move(result));
  }
  ClientResult Delete(std::string_view path) { return call("DELETE", path, nullptr, {}); }

 private:
  ClientResult call(const char* method, std::string_view path, const JSON* body,
                    sdk::common::rest::BodyTarget result) {
    Derived& self = static_cast<Derived&>(*this);
    sdk::common::rest::Request request(method, self.URL(path));
    if (body) request.Body(*body);
    return self.Send(std::move(request), std::move(result));
  }
};

}  // namespace plugin::api
