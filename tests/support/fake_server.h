#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace support {

// One part of a multipart form as the fake server parsed it.
struct FormPart {
  std::string Name;
  std::string FileName;
  std::string ContentType;
  std::string Content;
};

// One request as the fake server received it.
struct RecordedRequest {
  std::string Method;
  // The path without the query, percent-escapes decoded.
  std::string Path;
  // The path exactly as sent, without the query (still escaped).
  std::string RawPath;
  // The query as sent, without '?' (still escaped).
  std::string Query;
  // Header fields in the order and letter case received.
  std::vector<std::pair<std::string, std::string>> Headers;
  // The body; empty for a multipart form, whose parts are in Parts.
  std::string Body;
  std::vector<FormPart> Parts;

  // The request target as sent: the raw path, then '?' and the query when there is one.
  std::string Target() const { return Query.empty() ? RawPath : RawPath + "?" + Query; }
  // The first value of a header (name without regard to letter case), or "".
  std::string Header(const std::string& name) const;
  // Every value of a header (name without regard to letter case).
  std::vector<std::string> HeaderValues(const std::string& name) const;
};

// A scripted answer.
struct ScriptedResponse {
  int Status = 200;
  std::string Body;
  // Sent as the Content-Type header when not empty.
  std::string ContentType = "application/json";
  std::vector<std::pair<std::string, std::string>> Headers;
  // Send the body with chunked transfer coding instead of Content-Length.
  bool Chunked = false;
};

// A scripted answer with no extra headers, sent with Content-Length.
inline ScriptedResponse Reply(int status, std::string body = "",
                              std::string content_type = "application/json") {
  ScriptedResponse r;
  r.Status = status;
  r.Body = std::move(body);
  r.ContentType = std::move(content_type);
  return r;
}

using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, generated at run time, in PEM files inside a temporary folder
// that is removed with the object.
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::string& CACertFile() const { return ca_cert_file_; }
  // A folder holding only the authority, named by its hash (for SSL_CERT_DIR).
  const std::string& CACertDir() const { return ca_cert_dir_; }
  const std::string& ServerCertFile() const { return server_cert_file_; }
  const std::string& ServerKeyFile() const { return server_key_file_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_, ca_cert_file_, ca_cert_dir_, server_cert_file_, server_key_file_;
};

// A real HTTP or HTTPS server on 127.0.0.1 with an ephemeral port, for tests.
// It records every request, answers each from the script for its method and
// path (an unscripted request gets 404 with an empty body), and counts the
// connections it accepts. Started by the constructor, stopped by the
// destructor. Methods may be called from the test while it serves.
//
// In strict mode every request must be scripted and every stub used: when the
// server stops (or at Verify), each unscripted request and each stub that no
// request reached fails the current test.
class FakeServer {
 public:
  struct Options {
    bool HTTPS = false;
    // For HTTPS: the certificates to serve with (a fresh set when null).
    std::shared_ptr<TestCertificates> Certificates{};
    bool Strict = false;
  };
  // A plain HTTP server in strict mode.
  static Options StrictOptions() { return {.Strict = true}; }

  FakeServer();
  explicit FakeServer(Options options);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string URL() const;
  int Port() const;

  // Answers every request with this method and path (path without query).
  void On(const std::string& method, const std::string& path, ScriptedResponse response);
  void On(const std::string& method, const std::string& path, Handler handler);
  // Answers the method and path with each response in turn; the last one repeats.
  void OnSequence(const std::string& method, const std::string& path,
                  std::vector<ScriptedResponse> responses);

  std::vector<RecordedRequest> Requests() const;
  // The last request received; fails the test when there is none.
  RecordedRequest LastRequest() const;
  void ClearRequests();
  // Connections accepted so far.
  int Connections() const;

  // Strict mode: fails the current test for each unscripted request and each
  // unused stub so far, then forgets them (the destructor calls it too).
  void Verify();

  // For HTTPS: the certificates in use.
  std::shared_ptr<TestCertificates> Certificates() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace support
