#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/url.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sdk::common::rest {

// One HTTP request as it goes on the wire. The body is held whole in memory.
struct HTTPRequest {
  std::string Method;
  // Absolute http or https URL, parsed once when the request was built.
  rest::URL URL;
  rest::Header Header;
  std::string Body;
};

// One HTTP response with its whole body.
struct HTTPResponse {
  int StatusCode = 0;
  // The status line after the protocol, such as "200 OK".
  std::string Status;
  // The protocol of the status line, such as "HTTP/1.1".
  std::string Proto = "HTTP/1.1";
  // Names in canonical form.
  rest::Header Header;
  // The body as received (transfer coding removed; content coding, if the
  // server applied one unasked, kept).
  std::string Body;
  // Whether the body came with chunked transfer coding.
  bool Chunked = false;
};

// The seam under every remote call: sends one request and returns its
// response, or the error that stopped the exchange (connection, TLS, time
// limit). Any status code is a response, not an error. Implementations may
// be used by several threads at once.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual Result<HTTPResponse> RoundTrip(const HTTPRequest& request) = 0;
};

// The most one answer (status line, headers and body) may bring: 64 MiB.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{64} << 20;

// The stall window of a new transport: 60 seconds, or the whole number of
// seconds (1 or more) in SKYLOFT_HTTP_STALL_SECONDS.
std::chrono::seconds DefaultLowSpeedTime();

struct TransportOptions {
  // Accept any server certificate and host name.
  bool SkipSSLValidation = false;
  // The limit for one whole exchange (connect, send, receive); 0 means none.
  std::chrono::milliseconds Timeout{0};
  // Even without a limit for the whole exchange, a connection must be made
  // within ConnectTimeout, and an exchange during which less than one byte
  // per second moves for LowSpeedTime is given up, so that a silent server
  // cannot hold the process for ever.
  std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(30)};
  std::chrono::seconds LowSpeedTime = DefaultLowSpeedTime();
  // Follow redirect answers (at most 10); when false a redirect is the
  // answer. A request with a body, or with credentials in a header that
  // libcurl passes on (X-Auth-Token, X-Api-Key, Proxy-Authorization), is
  // never sent to another origin: such a redirect is an error naming its
  // target. libcurl leaves Authorization and Cookie out there itself.
  bool FollowRedirects = true;
  // An answer that brings more than this is given up with an error as soon
  // as it is announced (Content-Length) or received, so that a server cannot
  // make the process hold more.
  std::size_t MaxAnswerBytes = kMaxAnswerBytes;
};

// The limit for a whole exchange from a time-out in seconds as the host's
// configuration holds it: none for 0 or less, and at most about 68 years, so
// that no arithmetic on it overflows.
std::chrono::milliseconds TimeLimit(std::int64_t seconds);

// The process's HTTP transport over libcurl, which is loaded on the first
// request (a missing library is that request's error, naming the package to
// install); on Linux that request's connection, when it needs no proxy, is
// opened meanwhile. Proxies come from HTTPS_PROXY/https_proxy, HTTP_PROXY/http_proxy
// and NO_PROXY/no_proxy (loopback addresses and localhost are never
// proxied). Compressed answers are not asked for. Trust is the platform's
// default plus the certificates of SSL_CERT_FILE and the directory
// SSL_CERT_DIR. Connections are kept per thread: requests that one thread
// sends to one host, through any transport, reuse one kept-alive
// connection, and no connection is used by two threads. TLS sessions and
// DNS answers are shared by all threads. A request of an idempotent method
// (GET, HEAD, PUT, DELETE, OPTIONS, TRACE) whose kept-alive connection was
// closed before any answer came is sent once more on a new connection.
// SSL_CERT_FILE is read only when it is a regular file of at most 64 MB;
// otherwise every request that verifies certificates fails, saying why.
std::shared_ptr<Transport> NewHTTPTransport(TransportOptions options = {});

// The transport used when a client names none: verification on, no time limit.
std::shared_ptr<Transport> DefaultTransport();

}  // namespace sdk::common::rest
