#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/header.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/url.h"

#include <nlohmann/json_fwd.hpp>

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::common::rest {

// A file to upload in a multipart form. The plug-in sends no multipart
// bodies: files, and the multipart form that Build makes of them, are the
// framework's offer to other plug-ins.
struct File {
  // The file name sent to the server.
  std::string Name;
  // The content; read when the request is built.
  std::shared_ptr<std::istream> Content;
  // The content type; empty means "application/octet-stream".
  std::string Type;
};

// A request filled step by step. Every step returns the same request so that
// steps can be chained:
//   NewRequest("POST", url).Set("Authorization", token).Field("grant_type", "password")
class Request {
 public:
  Request(std::string method, std::string url);
  // The same with a URL already parsed, which Build does not parse again.
  Request(std::string method, rest::URL url);

  // Replaces the method.
  Request& Method(std::string method);
  // Adds a header value (name put in canonical form).
  Request& Add(std::string_view name, std::string value);
  // Replaces all values of a header by one value (name put in canonical form).
  Request& Set(std::string_view name, std::string value);
  // Appends a value to a query parameter.
  Request& Query(std::string name, std::string value);
  // Appends a value to a form field.
  Request& Field(std::string name, std::string value);
  // Appends a file under a form field name.
  Request& File(std::string name, rest::File file);
  // The custom body, replacing an earlier one: a text is sent unchanged, a
  // stream is read and sent unchanged, a JSON value is sent in the compact
  // JSON form.
  Request& Body(std::string text);
  Request& Body(const char* text);
  Request& Body(std::shared_ptr<std::istream> stream);
  Request& Body(const nlohmann::json& value);
  Request& Body(const nlohmann::ordered_json& value);

  // The HTTP request:
  // - the URL with the query parameters merged into its own query, the whole
  //   query re-encoded by EncodeValues (the URL is used unchanged when no
  //   parameter was added);
  // - the body: a multipart form when a file was added (Content-Type
  //   "multipart/form-data; boundary=..."), else the encoded form fields when
  //   one was added (Content-Type "application/x-www-form-urlencoded"), else
  //   the custom body;
  // - every header value of the request.
  // Errors: a URL that does not parse, an invalid method, a JSON body that
  // cannot be encoded ("Invalid JSON request: ..."), a file or stream that
  // cannot be read. Streams are consumed: build a request with a stream body
  // once; every other request may be built again with the same result.
  Result<HTTPRequest> Build() const;

  const std::string& method() const { return method_; }
  const rest::Header& header() const { return header_; }
  rest::Header& header() { return header_; }

 private:
  // A JSON body that could not be encoded; Build reports it.
  struct JSONError {
    std::string text;
  };
  using BodyValue = std::variant<std::monostate, std::string, std::shared_ptr<std::istream>, JSONError>;

  std::string method_;
  std::variant<std::string, rest::URL> url_;
  rest::Header header_;
  Values query_;
  Values form_;
  std::map<std::string, std::vector<rest::File>> files_;
  BodyValue body_;
};

// A request with the method and URL and no headers, parameters, fields,
// files or body.
Request NewRequest(std::string method, std::string url);
Request NewRequest(std::string method, URL url);

}  // namespace sdk::common::rest
