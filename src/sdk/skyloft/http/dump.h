#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/transport.h"

#include <string>
#include <string_view>

namespace sdk::skyloft::http {

// The request in HTTP/1.1 message form, lines ending in CR LF: the request
// line (method, path and query, HTTP/1.1), a Host line, the request's
// headers in name order (one line per value), an empty line, then the body
// when `body` is true. A URL that does not parse is an error.
common::Result<std::string> DumpRequest(const common::rest::HTTPRequest& request, bool body);

// The response in HTTP/1.1 message form: the status line, the framing line
// (Content-Length, or Transfer-Encoding: chunked for a chunked answer), the
// other headers in name order, an empty line, then the whole body (as one
// chunk and the last chunk for a chunked answer).
std::string DumpResponse(const common::rest::HTTPResponse& response);

// DumpResponse in three parts, so that the body need not be copied: the
// text before the body, the body itself (a view of the response's) and the
// text after it.
struct ResponseDump {
  std::string Head;
  std::string_view Body;
  std::string Tail;
};
ResponseDump DumpResponseParts(const common::rest::HTTPResponse& response);

}  // namespace sdk::skyloft::http
