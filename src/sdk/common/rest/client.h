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
#include <optional>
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

// What Do gives back: the response when one was received (its Body holds
// the raw answer) and the error, each possibly absent.
struct DoResult {
  std::optional<HTTPResponse> Response;
  common::Error Err;
};

// Sends requests and sorts their answers. Holds no state that a call
// changes; may be shared by several calls at once.
class Client {
 public:
  // The transport to send with; null means DefaultTransport().
  std::shared_ptr<Transport> HTTPClient;
  // Added to every request that carries no value under the name.
  rest::Header DefaultHeader;

  // Builds the request (a build error is returned with no response), adds
  // the default headers it lacks, sets Accept and Content-Type to
  // "application/json" when it has none, and sends it. A transport error is
  // returned unchanged. Then:
  // - status outside 200-299: a non-empty body is decoded into error_result
  //   when one is given, and a successful decoding gives no error (the
  //   caller looks at the status code); otherwise the error is an
  //   ErrorResponse with the status code and the body;
  // - status 200-299: with no result, no error; a stream result receives the
  //   body; otherwise the first JSON value of the body is decoded into the
  //   result (an empty body gives ErrEmptyResponseBody; a decoding error is
  //   returned).
  DoResult Do(const Request& request, BodyTarget result = {}, BodyTarget error_result = {}) const;
};

}  // namespace sdk::common::rest
