#pragma once

#include <functional>
#include <map>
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

// One request as a fake service received it.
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

// The script of a fake service and the requests it received, whether it
// listens on loopback (FakeServer) or is handed the requests in process
// (RecordingTransport). Each request is recorded and answered from the
// script for its method and path; an unscripted request gets 404 with an
// empty body.
//
// In strict mode every request must be scripted and every stub used: at
// Verify (which the services call when they stop), each unscripted request
// and each stub that no request reached fails the current test.
// Usable from several threads at once.
class Stubs {
 public:
  explicit Stubs(bool strict) : strict_(strict) {}
  Stubs(const Stubs&) = delete;
  Stubs& operator=(const Stubs&) = delete;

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

  // Strict mode: fails the current test for each unscripted request and each
  // unused stub so far, then forgets them.
  void Verify();

 protected:
  ~Stubs() = default;

  // Records the request and gives its scripted answer.
  ScriptedResponse Answer(const RecordedRequest& request);

 private:
  const bool strict_;
  mutable std::mutex mu_;
  std::map<std::pair<std::string, std::string>, Handler> handlers_;
  std::map<std::pair<std::string, std::string>, int> uses_;  // per stub
  std::vector<std::string> unscripted_;                      // "GET /path"
  std::vector<RecordedRequest> requests_;
};

}  // namespace support
