/*
 * Turns a client's HTTP request into the record a server would have made of it, lets the script
 * answer, and builds the HTTP response from that answer. A request for another address fails
 * before anything is recorded, so it does not show up in the list of requests.
 */
#include "support/recording_transport.h"

#include "sdk/common/rest/url.h"

namespace support {

namespace rest = sdk::common::rest;

sdk::common::Result<rest::HTTPResponse> RecordingTransport::RoundTrip(const rest::HTTPRequest& request) {
  const rest::URL& url = request.URL;
  if (url.Scheme + "://" + url.Authority != URL())
    return sdk::common::Fail(sdk::common::NewError("connect to " + url.String() + ": nothing listens there"));

  RecordedRequest r;
  r.Method = request.Method;
  // An empty path is recorded as "/", so stubs for the root are registered under "/".
  r.RawPath = rest::EscapeTarget(url.Path.empty() ? "/" : url.Path);
  // A '+' in a path is itself; only the escapes are decoded.
  std::string plusKept;
  for (char c : r.RawPath) plusKept += c == '+' ? std::string("%2B") : std::string(1, c);
  // "/a+b%20c" becomes "/a%2Bb%20c" and then "/a+b c"; if decoding fails, the escaped path is used
  // for the lookup.
  r.Path = rest::QueryUnescape(plusKept).value_or(r.RawPath);
  r.Query = rest::EscapeTarget(url.RawQuery);
  for (const auto& [name, values] : request.Header) {
    for (const std::string& value : values) r.Headers.emplace_back(name, value);
  }
  r.Body = request.Body;

  ScriptedResponse answer = Answer(r);
  rest::HTTPResponse response;
  response.StatusCode = answer.Status;
  response.Status = std::to_string(answer.Status);
  if (!answer.ContentType.empty()) response.Header.Set("Content-Type", answer.ContentType);
  for (const auto& [name, value] : answer.Headers) response.Header.Add(name, value);
  response.Body = std::move(answer.Body);
  response.Chunked = answer.Chunked;
  return response;
}

}  // namespace support
