#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/request.h"
#include "sdk/common/rest/transport.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace sdk::common::rest {

// How much of an answer's body an error text shows.
inline constexpr std::size_t kBodyExcerptBytes = 4096;

// A body as an error text shows it: whole when it is at most
// kBodyExcerptBytes long; otherwise its first kBodyExcerptBytes (less the
// end of a UTF-8 sequence that would be cut) followed by
// " [... N more bytes left out]".
std::string BodyExcerpt(std::string_view body);

// The error of a non-success answer that was not decoded into an error result.
class ErrorResponse : public ErrorValue {
 public:
  ErrorResponse(int status_code, std::string message)
      : StatusCode(status_code), Message(std::move(message)) {}
  // "Error response from server. Status code: <code>; message: <body>",
  // the body as BodyExcerpt shows it.
  std::string Error() const override;

  const int StatusCode;
  // The whole response body as text.
  const std::string Message;
};

// A success answer with an empty body where a result was to be decoded.
// Text: "empty response body". Recognised by identity.
extern const common::Error ErrEmptyResponseBody;

// Where Do puts an answer's body: nowhere, a stream, a JSON value, or a
// decoder that fills a record from the parsed JSON value and returns its
// decoding error.
class BodyTarget {
 public:
  using Decoder = std::function<common::Error(const nlohmann::json&)>;

  BodyTarget() = default;
  BodyTarget(std::nullptr_t) {}
  // Success bodies only: the body is copied into the stream.
  BodyTarget(std::ostream& out) : stream_(&out) {}
  BodyTarget(nlohmann::json& out);
  template <typename F>
  requires std::is_invocable_r_v<common::Error, F&, const nlohmann::json&> BodyTarget(F decode)
      : decode_(std::move(decode)) {}

  bool empty() const { return !stream_ && !decode_; }
  std::ostream* stream() const { return stream_; }
  const Decoder& decoder() const { return decode_; }

 private:
  std::ostream* stream_ = nullptr;
  Decoder decode_;
};

// Sends requests and sorts their answers. Holds no state that a call
// changes; may be shared by several calls at once.
class Client {
 public:
  // The transport to send with; null means DefaultTransport().
  std::shared_ptr<Transport> HTTPClient;
  // Added to every request that carries no value under the name.
  rest::Header DefaultHeader;

  // Builds the request, adds the default headers it lacks, sets Accept and
  // Content-Type to "application/json" when it has none, and sends it. The
  // response (its Body holds the raw answer) comes back when no error
  // happened; the errors are:
  // - a build or transport error, unchanged (nothing was received);
  // - status outside 200-299: an ErrorResponse with the status code and the
  //   whole body, unless a non-empty body is decoded into error_result
  //   without error (then the response comes back and the caller looks at
  //   its status code);
  // - status 200-299, when a result is given: ErrEmptyResponseBody for an
  //   empty body (a stream result takes an empty body), the error of writing
  //   to a stream result, or the error of decoding the body's first JSON
  //   value into the result.
  common::Result<HTTPResponse> Do(const Request& request, BodyTarget result = {},
                                  BodyTarget error_result = {}) const;
};

}  // namespace sdk::common::rest
