#pragma once

// The rules every HTTP transport of the program follows, whichever system
// library carries the bytes: what a request must look like, where it may go,
// which proxy it takes, how an answer is read and capped, and the texts of
// the errors a transport reports. Only transports include this header.
#include "sdk/common/error.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/url.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::rest::rules {

// About 68 years: far beyond any real limit, and small enough that neither
// milliseconds nor a library's own clock arithmetic can overflow.
inline constexpr std::int64_t kMaxTimeoutSeconds = 0x7fffffff;

// The value of the first variable, or of the second when the first is unset or empty.
std::string FirstEnv(const char* a, const char* b);

// The host of "host:port" or "[v6]:port", without brackets.
std::string HostWithoutPort(const std::string& host);

// localhost, a name under .localhost, ::1 and 127.0.0.0/8.
bool IsLoopback(const std::string& host);

// The bytes of an IPv4 address (4) in dotted form or of an IPv6 address
// (16) in its text forms, without brackets; nullopt for anything else.
std::optional<std::vector<unsigned char>> IPAddress(std::string_view text);

// NO_PROXY, else no_proxy.
std::string NoProxy();

// Whether `host` (without port or brackets) is left out of proxying by the
// NO_PROXY list `no_proxy`: "*" alone leaves out every host; entries are
// separated by commas or blanks. A name entry (a leading dot is ignored)
// matches that name and every name under it; an address entry matches that
// address, or a whole network written as address/prefix. Letter case does
// not count.
bool NoProxyMatches(std::string_view host, std::string_view no_proxy);

// The proxy URL for a request to `u`, "" for a direct connection: loopback
// hosts and hosts NO_PROXY names are never proxied; https takes
// HTTPS_PROXY/https_proxy, http takes HTTP_PROXY/http_proxy (only
// http_proxy in a CGI process, where a client could set HTTP_PROXY).
std::string ProxyFor(const URL& u);

// "Get" for "GET": the method as the error texts write it.
std::string TitleCase(std::string_view method);

// "64 MB" for whole megabytes; bytes for other sizes.
std::string SizeText(std::size_t bytes);

// Whether the request is sent with a body (perhaps an empty one).
bool HasBody(const HTTPRequest& request);

// Methods whose request may be sent twice with the effect of once.
bool Idempotent(std::string_view method);

// Headers that carry credentials and that a redirect to another origin
// would carry along.
inline constexpr std::array<const char*, 3> kCredentialHeaders = {"Proxy-Authorization", "X-Api-Key",
                                                                  "X-Auth-Token"};

// Whether the request goes to the origin it was sent to and no other: it
// has a body or a credential header of kCredentialHeaders.
bool KeepsToOrigin(const HTTPRequest& request);

// The scheme, host and header rules a request must meet before it is sent.
Error Validate(const HTTPRequest& request);

// `<Method> "<url>": <why>`, the form of every error of an exchange.
Error RequestError(const HTTPRequest& request, std::string_view why);

// Why an exchange stopped, as RequestError's `why`.
std::string TooLargeReason(std::size_t limit);
std::string OtherOriginReason(std::string_view target);
std::string StallReason(std::int64_t seconds);

// Collects the status line, headers and body of one answer as they arrive,
// up to a limit on what one answer may bring (status line not counted).
// Header names are kept in canonical form in the order received; a chunked
// transfer coding is noted and its header left out.
class AnswerReader {
 public:
  explicit AnswerReader(std::size_t limit) : limit_(limit) {}

  // One line of the head with its line ending: a status line ("HTTP/...")
  // starts a new answer, a header line adds a header, other lines (the blank
  // one that ends the head) only count. False when the answer has become
  // too large; the reader then holds no body.
  bool HeaderLine(std::string_view line);
  // Bytes of the body; false when the answer has become too large.
  bool BodyBytes(std::string_view bytes);

  bool TooLarge() const { return too_large_; }
  HTTPResponse& Response() { return response_; }

 private:
  bool Refuse();

  HTTPResponse response_;
  std::size_t limit_;
  std::size_t header_bytes_ = 0;
  bool too_large_ = false;
};

}  // namespace sdk::common::rest::rules
