/*
 * Renders requests and responses as HTTP/1.1 message text. Both directions build the start line
 * first, then the headers through WriteHeaders, then an empty line and the body. DumpResponseParts
 * does the work for responses and computes the framing from the body it holds, not from the
 * received headers; DumpResponse merely joins its three parts.
 */
#include "sdk/skyloft/http/dump.h"

#include "sdk/common/rest/url.h"

#include <cstdio>

namespace sdk::skyloft::http {
namespace {

using common::rest::Header;

// A header value on one line: line breaks become spaces, outer blanks go.
std::string OneLine(std::string_view v) {
  // Each line break character becomes its own space, so "a\r\nb" turns into "a  b". Without this,
  // a value could start a new header line in the dump.
  std::string out(v);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  size_t b = out.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = out.find_last_not_of(" \t");
  return out.substr(b, e - b + 1);
}

// Names are compared exactly, including letter case, so entries in skip must be spelled as the
// header stores them.
void WriteHeaders(std::string& out, const Header& header, std::initializer_list<std::string_view> skip) {
  for (const auto& [name, values] : header) {
    bool skipped = false;
    for (std::string_view s : skip) skipped = skipped || name == s;
    if (skipped) continue;
    for (const std::string& v : values) out += name + ": " + OneLine(v) + "\r\n";
  }
}

// Fallback reason phrases for responses whose status carries no text; an empty result tells
// DumpResponseParts to make up a phrase from the number.
std::string_view StatusText(int code) {
  switch (code) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Entity";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "";
  }
}

// Informational answers, 204 and 304 have no body in HTTP, so their dumps get neither framing line
// nor chunk markers.
bool BodyAllowed(int code) { return !(code >= 100 && code < 200) && code != 204 && code != 304; }

}  // namespace

common::Result<std::string> DumpRequest(const common::rest::HTTPRequest& request, bool body) {
  const common::rest::URL* u = &request.URL;
  std::string out = request.Method + " " + u->RequestURI() + " HTTP/1.1\r\n";
  // An explicit Host header wins over the URL's host. It is written here and skipped below, so it
  // does not appear twice.
  std::string host = request.Header.Has("Host") ? request.Header.Get("Host") : u->Host;
  if (!host.empty()) out += "Host: " + host + "\r\n";
  WriteHeaders(out, request.Header, {"Host", "Transfer-Encoding", "Trailer"});
  out += "\r\n";
  if (body) out += request.Body;
  return out;
}

ResponseDump DumpResponseParts(const common::rest::HTTPResponse& response) {
  // Reduces the status to its phrase: with code 404, "404 Not Found" gives "Not Found", and a bare
  // "404" becomes empty and is filled in by StatusText. A code without a known phrase, such as
  // 299, ends as "status code 299".
  std::string text = response.Status;
  std::string code = std::to_string(response.StatusCode);
  if (text.starts_with(code + " ")) {
    text.erase(0, code.size() + 1);
  } else if (text == code) {
    text.clear();
  }
  if (text.empty()) text = StatusText(response.StatusCode);
  if (text.empty()) text = "status code " + code;
  char status_code[16];
  std::snprintf(status_code, sizeof status_code, "%03d", response.StatusCode);
  std::string out = (response.Proto.empty() ? std::string("HTTP/1.1") : response.Proto) + " " + status_code +
                    " " + text + "\r\n";
  bool allowed = BodyAllowed(response.StatusCode);
  if (response.Chunked && allowed) {
    out += "Transfer-Encoding: chunked\r\n";
  } else if (allowed) {
    out += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
  }
  WriteHeaders(out, response.Header, {"Content-Length", "Transfer-Encoding", "Trailer"});
  out += "\r\n";
  // Body is a view into response, so the returned dump must not be used after the response is
  // gone.
  ResponseDump dump{std::move(out), response.Body, ""};
  if (response.Chunked && allowed) {
    // A 26-byte body puts "1a\r\n" at the end of Head and makes Tail "\r\n0\r\n\r\n". An empty
    // body gets no chunk of its own, because a chunk of size zero already marks the end.
    if (!response.Body.empty()) {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", response.Body.size());
      dump.Head += size;
      dump.Tail = "\r\n";
    }
    dump.Tail += "0\r\n\r\n";
  }
  return dump;
}

std::string DumpResponse(const common::rest::HTTPResponse& response) {
  ResponseDump dump = DumpResponseParts(response);
  return dump.Head + std::string(dump.Body) + dump.Tail;
}

}  // namespace sdk::skyloft::http
