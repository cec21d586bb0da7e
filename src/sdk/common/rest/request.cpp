/*
 * Collects a request through chained setters and turns it into one HTTPRequest whose body is held
 * in memory. The setters cannot report errors, so Build does: it parses a URL given as text,
 * merges the query, picks one kind of body and checks the method last. JSON is encoded as soon as
 * it is given, while streams are read only in Build. Build leaves the request's fields unchanged
 * but uses up the streams they point to.
 */
#include "sdk/common/rest/request.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace sdk::common::rest {
namespace {

// Folding with 0x20 lets one range test cover both cases: 'P' (0x50) becomes 'p' (0x70). An empty
// method or one with a space is refused.
bool ValidMethod(std::string_view m) {
  if (m.empty()) return false;
  for (unsigned char c : strings::Bytes(m)) {
    bool ok = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
              std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A null stream reads as empty content, not as an error.
Result<std::string> ReadAll(const std::shared_ptr<std::istream>& in) {
  if (!in) return std::string();
  std::ostringstream out;
  out << in->rdbuf();
  // An empty stream sets failbit on the copy; only a broken stream is an error.
  if (in->bad()) return Fail(NewError("read error"));
  return std::move(out).str();
}

// Only file streams can be closed; the cast gives null for a null pointer or another kind of
// stream, which is then left alone.
void CloseStream(const std::shared_ptr<std::istream>& in) {
  if (auto* f = dynamic_cast<std::ifstream*>(in.get())) f->close();
}

// Makes a text fit between double quotes in a header parameter: a"b becomes a\"b.
std::string EscapeQuotes(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Two digits for each of 30 random bytes give 60 characters, within the 70 that a multipart
// boundary may have.
std::string RandomBoundary() {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 30; ++i) {
    unsigned v = rd() & 0xff;
    out.push_back(strings::HexDigit(v >> 4));
    out.push_back(strings::HexDigit(v));
  }
  return out;
}

// Writes the parts of a multipart form, in memory.
class MultipartWriter {
 public:
  MultipartWriter() : boundary_(RandomBoundary()) {}
  const std::string& Boundary() const { return boundary_; }

  void Part(const std::string& disposition, const std::string* type, std::string_view content) {
    // The line break before the dashes belongs to the delimiter, not to the content before it, so
    // binary content arrives unchanged. The first delimiter has no content to end.
    out_ += started_ ? "\r\n--" : "--";
    out_ += boundary_ + "\r\n";
    out_ += "Content-Disposition: " + disposition + "\r\n";
    if (type) out_ += "Content-Type: " + *type + "\r\n";
    out_ += "\r\n";
    out_.append(content);
    started_ = true;
  }

  // Moves the text out, so no part may follow; the boundary is a separate string and stays
  // readable.
  std::string Close() {
    out_ += started_ ? "\r\n--" : "--";
    out_ += boundary_ + "--\r\n";
    return std::move(out_);
  }

 private:
  std::string boundary_;
  std::string out_;
  bool started_ = false;
};

}  // namespace

Request::Request(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

Request::Request(std::string method, URL url) : method_(std::move(method)), url_(std::move(url)) {}

Request NewRequest(std::string method, std::string url) { return Request(std::move(method), std::move(url)); }

Request NewRequest(std::string method, URL url) { return Request(std::move(method), std::move(url)); }

Request& Request::Method(std::string method) {
  method_ = std::move(method);
  return *this;
}

Request& Request::Add(std::string_view name, std::string value) {
  header_.Add(name, std::move(value));
  return *this;
}

Request& Request::Set(std::string_view name, std::string value) {
  header_.Set(name, std::move(value));
  return *this;
}

Request& Request::Query(std::string name, std::string value) {
  query_[std::move(name)].push_back(std::move(value));
  return *this;
}

Request& Request::Field(std::string name, std::string value) {
  form_[std::move(name)].push_back(std::move(value));
  return *this;
}

Request& Request::File(std::string name, rest::File file) {
  files_[std::move(name)].push_back(std::move(file));
  return *this;
}

Request& Request::Body(std::string text) {
  body_ = std::move(text);
  return *this;
}

Request& Request::Body(const char* text) { return Body(std::string(text ? text : "")); }

Request& Request::Body(std::shared_ptr<std::istream> stream) {
  body_ = std::move(stream);
  return *this;
}

Request& Request::Body(const nlohmann::json& value) {
  try {
    body_ = json::Marshal(value);
  } catch (const std::exception& e) {
    // Keeps the failure in place of the body until Build. A later Body call replaces it, and files
    // or form fields, which Build prefers, keep it from being reported.
    body_ = JSONError{e.what()};
  }
  return *this;
}

Request& Request::Body(const nlohmann::ordered_json& value) {
  try {
    body_ = json::Marshal(value);
  } catch (const std::exception& e) {
    body_ = JSONError{e.what()};
  }
  return *this;
}

Result<HTTPRequest> Request::Build() const {
  HTTPRequest out;
  out.Method = method_;
  out.Header = header_;

  // Streams are consumed and closed whatever happens below.
  struct CloseFiles {
    const std::map<std::string, std::vector<rest::File>>& files;
    // Runs at every return of Build, so files not yet read when an error stops it are closed too.
    ~CloseFiles() {
      for (const auto& [name, list] : files) {
        for (const rest::File& f : list) CloseStream(f.Content);
      }
    }
  } close_files{files_};

  if (const URL* parsed = std::get_if<URL>(&url_)) {
    out.URL = *parsed;
  } else {
    Result<URL> u = ParseURL(std::get<std::string>(url_));
    if (!u) return Fail(u.error());
    out.URL = std::move(*u);
  }
  if (!query_.empty() && !out.URL.String().empty()) {
    Values merged = ParseQuery(out.URL.RawQuery);
    for (const auto& [name, values] : query_) {
      // Added values follow those already in the URL: "?a=1" with Query("a", "2") gives a the list
      // 1, 2.
      std::vector<std::string>& to = merged[name];
      to.insert(to.end(), values.begin(), values.end());
    }
    out.URL.RawQuery = EncodeValues(merged);
    out.URL.ForceQuery = false;
  }

  if (!files_.empty()) {
    MultipartWriter w;
    for (const auto& [name, list] : files_) {
      for (const rest::File& f : list) {
        Result<std::string> content = ReadAll(f.Content);
        if (!content) return Fail(content.error());
        std::string type = f.Type.empty() ? "application/octet-stream" : f.Type;
        w.Part("form-data; name=\"" + EscapeQuotes(name) + "\"; filename=\"" + EscapeQuotes(f.Name) + "\"",
               &type, *content);
      }
    }
    for (const auto& [name, values] : form_) {
      for (const std::string& v : values)
        w.Part("form-data; name=\"" + EscapeQuotes(name) + "\"", nullptr, v);
    }
    // Set replaces a Content-Type from the caller, which could not name this boundary. It changes
    // only the copy in out.
    out.Header.Set("Content-Type", "multipart/form-data; boundary=" + w.Boundary());
    out.Body = w.Close();
  } else if (!form_.empty()) {
    out.Header.Set("Content-Type", "application/x-www-form-urlencoded");
    out.Body = EncodeValues(form_);
  } else if (const auto* text = std::get_if<std::string>(&body_)) {
    out.Body = *text;
  } else if (const auto* stream = std::get_if<std::shared_ptr<std::istream>>(&body_)) {
    Result<std::string> content = ReadAll(*stream);
    // Closed before the result is checked, so a failed read closes it as well.
    CloseStream(*stream);
    if (!content) return Fail(content.error());
    out.Body = std::move(*content);
  } else if (const auto* bad = std::get_if<JSONError>(&body_)) {
    return Fail(NewError("Invalid JSON request: " + bad->text));
  }

  if (!ValidMethod(out.Method)) return Fail(NewError("net/http: invalid method \"" + out.Method + "\""));
  return out;
}

}  // namespace sdk::common::rest
