/*
 * Sends requests through a tracing transport whose wrapped transport and printer are both in
 * memory, then compares the trace text byte for byte. The fixture installs the printer as the
 * global trace logger and fixes colours and time zone; a stepping clock makes timestamps and
 * elapsed times predictable. A test sets the canned answer before calling RoundTrip, then checks
 * what the printer recorded, what was sent on and what came back. The later tests go through a
 * REST client to a local server, or call the time and dump functions directly.
 */
#include "sdk/skyloft/http/trace_logging_transport.h"

#include "sdk/common/rest/client.h"
#include "sdk/skyloft/http/dump.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/trace/printer.h"
#include "support/fake_server.h"
#include "support/scoped_colors.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace sdk::skyloft::http {
namespace {

using common::rest::HTTPRequest;
using common::rest::HTTPResponse;
using testing::HasSubstr;

// Keeps every Print as its own entry, so a test can check how many writes an exchange took as well
// as their text.
class CapturingPrinter : public trace::Printer {
 public:
  void Print(std::string_view text) override {
    std::lock_guard lock(mu_);
    calls_.emplace_back(text);
  }
  // Goes through Print for the lock and the entry; taking mu_ here as well would deadlock, since
  // the mutex is not recursive.
  void Println(std::string_view text) override { Print(std::string(text) + "\n"); }
  bool Terminal() const override { return terminal; }
  // Returns a copy made under the lock, so a test can inspect it while later prints add to calls_.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }

  // Read without the lock, so set it before the exchange starts.
  bool terminal = false;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> calls_;
};

// A wrapped transport that answers from the test.
class CannedTransport : public common::rest::Transport {
 public:
  // Records the request before answering, so a send that is set to fail still shows up in sent.
  // There is no lock: use it from one thread at a time.
  common::Result<HTTPResponse> RoundTrip(const HTTPRequest& request) override {
    sent.push_back(request);
    return answer;
  }
  common::Result<HTTPResponse> answer;
  std::vector<HTTPRequest> sent;
};

// Sets the process-wide TZ for the lifetime of the object. ::tzset() has to follow each change so
// that the C library takes up the new zone.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) : env_("TZ", tz) { ::tzset(); }
  ~TimeZone() {
    // Restored by hand because env_ is destroyed after this body has run; without it ::tzset()
    // would read the test's zone again.
    env_.Restore();
    ::tzset();
  }

 private:
  support::ScopedEnv env_;
};

// 2017-09-30T14:05:09Z
constexpr std::chrono::system_clock::time_point kStart{std::chrono::seconds(1506780309)};

class TraceTransportTest : public testing::Test {
 protected:
  // Colours are turned off so that the labels compare as plain text, such as "REQUEST:" with no
  // escape sequences round it.
  void SetUp() override {
    terminal::SetUserAskedForColors("false");
    terminal::InitColorSupport();
    trace::SetLogger(printer_);
  }
  // The logger is global, so the printer of a finished test must not stay installed for the next
  // one.
  void TearDown() override { trace::SetLogger(nullptr); }

  // A clock that starts at kStart and moves 1234.6 ms per reading.
  Clock SteppingClock() {
    // The count is on the heap so that copies of the returned Clock share it. The post-increment
    // makes the first reading exactly kStart and the second kStart + 1234.6 ms.
    auto n = std::make_shared<int>(0);
    return [n] { return kStart + std::chrono::microseconds(1234600) * (*n)++; };
  }

  std::shared_ptr<CapturingPrinter> printer_ = std::make_shared<CapturingPrinter>();
  // Trace times are local times; under UTC they end in Z, as the expected texts do. As a member it
  // is set before SetUp and restored after TearDown.
  TimeZone utc_{"UTC"};
};

// Pins the full layout of an exchange. Masking must touch the trace alone: the wrapped transport
// gets the real password and the caller the real token.
TEST_F(TraceTransportTest, WritesMaskedRequestAndResponseDumps) {
  auto inner = std::make_shared<CannedTransport>();
  HTTPResponse answer;
  answer.StatusCode = 200;
  answer.Status = "200 OK";
  answer.Header.Add("Content-Type", "application/json");
  // 43 is the length of the real body. The dump keeps that number although the masked body is
  // longer, and lists this header before Content-Type although it was added after it.
  answer.Header.Add("Content-Length", "43");
  answer.Body = R"({"access_token":"a1","token_type":"bearer"})";
  inner->answer = answer;
  TraceLoggingTransport transport(inner, SteppingClock());

  HTTPRequest req;
  req.Method = "POST";
  req.URL = *common::rest::ParseURL("https://iam.example:8443/identity/token?x=1");
  req.Header.Add("Authorization", "Basic c2s6c2s=");
  req.Header.Add("Content-Type", "application/x-www-form-urlencoded");
  req.Body = "grant_type=password&password=pw&username=me";
  common::Result<HTTPResponse> got = transport.RoundTrip(req);

  ASSERT_TRUE(got);
  EXPECT_EQ(got->Body, answer.Body);
  ASSERT_EQ(inner->sent.size(), 1u);
  EXPECT_EQ(inner->sent[0].Body, req.Body);
  // The masked Authorization line ends in a bare line feed because the mask takes the carriage
  // return too. The second clock reading is 14:05:10.2346, printed as :10, and the elapsed 1234.6
  // ms is rounded to 1235.
  EXPECT_THAT(
      printer_->calls(),
      testing::ElementsAre("\nREQUEST: [2017-09-30T14:05:09Z]\n"
                           "POST /identity/token?x=1 HTTP/1.1\r\n"
                           "Host: iam.example:8443\r\n"
                           "Authorization: [PRIVATE DATA HIDDEN]\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n"
                           "\r\n"
                           "grant_type=password&password=[PRIVATE DATA HIDDEN]&username=me\n",
                           "\nRESPONSE: [2017-09-30T14:05:10Z] Elapsed: 1235ms\n"
                           "HTTP/1.1 200 OK\r\n"
                           "Content-Length: 43\r\n"
                           "Content-Type: application/json\r\n"
                           "\r\n"
                           R"({"access_token":"[PRIVATE DATA HIDDEN]","token_type":"[PRIVATE DATA HIDDEN]"})"
                           "\n"));
}

// Control characters from the server (and in the request) show in a visible
// form when the trace is on a terminal; the trace's own colours stay, and a
// trace elsewhere gets the bytes as they came.
TEST_F(TraceTransportTest, DataShowsItsControlCharactersOnATerminalOnly) {
  // Overrides the fixture's setting, as this test also checks the coloured labels.
  support::ScopedColors colors(true);
  auto inner = std::make_shared<CannedTransport>();
  HTTPResponse answer{500, "500 Internal Server Error", "HTTP/1.1", {}, "", false};
  answer.Header.Add("X-Note", "\x1b]52;c;QQ==\x07");
  // The literal is split after \x9b because a hex escape takes in all hex digits that follow, and
  // "31" would join it. The bytes c2 9b are U+009B in UTF-8, a one-character form of ESC [.
  answer.Body =
      "{\"message\":\"\x1b[2J\xc2\x9b"
      "31m\",\"access_token\":\"a\x1b\"}\r\nend\r";
  inner->answer = answer;
  HTTPRequest req{"GET", *common::rest::ParseURL("http://h/x"), {}, ""};
  req.Header.Add("X-Name", "b\x1b[2Jc");
  const std::string request_color = "\x1b[1;39mREQUEST:\x1b[0m",
                    response_color = "\x1b[1;39mRESPONSE:\x1b[0m";
  const std::string M = "[PRIVATE DATA HIDDEN]";
  for (bool on_terminal : {true, false}) {
    SCOPED_TRACE(on_terminal);
    printer_ = std::make_shared<CapturingPrinter>();
    printer_->terminal = on_terminal;
    trace::SetLogger(printer_);
    TraceLoggingTransport transport(inner, SteppingClock());
    ASSERT_TRUE(transport.RoundTrip(req));
    const std::vector<std::string> calls = printer_->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0], testing::StartsWith("\n" + request_color + " ["));
    EXPECT_THAT(calls[1], testing::StartsWith("\n" + response_color + " ["));
    if (on_terminal) {
      // The escape is spelled out as the four characters \x1b, while the CRLF pairs that frame the
      // headers stay real line ends.
      EXPECT_THAT(calls[0], HasSubstr("\r\nX-Name: b\\x1b[2Jc\r\n\r\n\n"));
      // A carriage return followed by a line feed is kept, but the lone one at the end of the body
      // becomes \x0d. It is judged before the trace adds its closing line feed; otherwise the two
      // would pass for a CRLF.
      EXPECT_THAT(calls[1], HasSubstr("\r\nX-Note: \\x1b]52;c;QQ==\\x07\r\n\r\n"
                                      "{\"message\":\"\\x1b[2J\\u009b31m\",\"access_token\":\"" +
                                      M + "\"}\r\nend\\x0d\n"));
    } else {
      EXPECT_THAT(calls[0], HasSubstr("\r\nX-Name: b\x1b[2Jc\r\n\r\n\n"));
      EXPECT_THAT(calls[1], HasSubstr("\r\nX-Note: \x1b]52;c;QQ==\x07\r\n\r\n"
                                      "{\"message\":\"\x1b[2J\xc2\x9b"
                                      "31m\",\"access_token\":\"" +
                                      M + "\"}\r\nend\r\n"));
    }
  }
  // A body with nothing to mask is shown too.
  answer.Body = "\x07";
  inner->answer = answer;
  printer_ = std::make_shared<CapturingPrinter>();
  printer_->terminal = true;
  trace::SetLogger(printer_);
  ASSERT_TRUE(TraceLoggingTransport(inner, SteppingClock()).RoundTrip(req));
  EXPECT_THAT(printer_->calls().at(1), testing::EndsWith("\r\n\r\n\\x07\n"));
}

// The body is replaced by a marker printed as a write of its own, which gives three writes:
// request head, marker, response. The wrapped transport still receives the real body.
TEST_F(TraceTransportTest, MultipartBodyIsHidden) {
  auto inner = std::make_shared<CannedTransport>();
  inner->answer = HTTPResponse{201, "201 Created", "HTTP/1.1", {}, "", false};
  TraceLoggingTransport transport(inner, SteppingClock());
  HTTPRequest req{"POST", *common::rest::ParseURL("http://h/upload"), {}, "--b\r\nsecret file\r\n--b--\r\n"};
  req.Header.Add("Content-Type", "multipart/form-data; boundary=b");
  ASSERT_TRUE(transport.RoundTrip(req));
  std::vector<std::string> calls = printer_->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0],
            "\nREQUEST: [2017-09-30T14:05:09Z]\nPOST /upload HTTP/1.1\r\nHost: h\r\n"
            "Content-Type: multipart/form-data; boundary=b\r\n\r\n\n");
  EXPECT_EQ(calls[1], "[MULTIPART/FORM-DATA CONTENT HIDDEN]");
  // No length was set on the answer; the dump adds one for the empty body.
  EXPECT_THAT(calls[2], HasSubstr("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_EQ(inner->sent.at(0).Body, req.Body);
}

// With no response there is a single write, and the caller gets the wrapped transport's error
// back.
TEST_F(TraceTransportTest, FailedSendIsTracedAsRequestOnly) {
  auto inner = std::make_shared<CannedTransport>();
  common::Error refused = common::NewError("connection refused");
  inner->answer = common::Fail(refused);
  TraceLoggingTransport transport(inner, SteppingClock());
  common::Result<HTTPResponse> got =
      transport.RoundTrip(HTTPRequest{"GET", *common::rest::ParseURL("http://h/x"), {}, ""});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), refused);
  ASSERT_EQ(printer_->calls().size(), 1u);
  EXPECT_THAT(printer_->calls()[0], testing::StartsWith("\nREQUEST: ["));
}

// Runs each case twice, with separate writes and with the whole exchange in one, and requires the
// same logged bytes from both.
TEST_F(TraceTransportTest, WholeExchangesAreOneWriteOfTheSameBytes) {
  HTTPRequest get{"GET", *common::rest::ParseURL("http://h/x"), {}, ""};
  HTTPRequest multipart{"POST", *common::rest::ParseURL("http://h/upload"), {}, "--b\r\nfile\r\n--b--\r\n"};
  multipart.Header.Add("Content-Type", "multipart/form-data; boundary=b");
  const common::Result<HTTPResponse> ok = HTTPResponse{200, "200 OK", "HTTP/1.1", {}, R"({"a":1})", false};
  const struct {
    const char* name;
    HTTPRequest request;
    common::Result<HTTPResponse> answer;
    std::size_t separateCalls;
  } cases[] = {
      {"answered", get, ok, 2},
      {"multipart", multipart, ok, 3},
      {"not sent", get, common::Fail(common::NewError("connection refused")), 1},
  };
  for (const auto& c : cases) {
    // Both arrays are indexed by `whole`: 0 holds the run with separate writes, 1 the run with a
    // single one.
    SCOPED_TRACE(c.name);
    // What a line logger writes for the calls: each text, with a line feed when it lacks one.
    std::string written[2];
    std::size_t calls[2];
    for (bool whole : {false, true}) {
      printer_ = std::make_shared<CapturingPrinter>();
      trace::SetLogger(printer_);
      auto inner = std::make_shared<CannedTransport>();
      inner->answer = c.answer;
      // A new clock for each run restarts at kStart; with a shared one the timestamps would differ
      // and the texts could not be equal.
      TraceLoggingTransport transport(inner, SteppingClock(), whole);
      EXPECT_EQ(static_cast<bool>(transport.RoundTrip(c.request)), static_cast<bool>(c.answer));
      // The multipart marker has no line feed of its own, so the logger's is added here. The
      // single write must therefore already contain one after the marker to match.
      for (const std::string& text : printer_->calls()) written[whole] += text.ends_with('\n') ? text : text + "\n";
      calls[whole] = printer_->calls().size();
    }
    EXPECT_EQ(calls[0], c.separateCalls);
    // Holds for the failed send too: its request is still written, without waiting for a response
    // that never comes.
    EXPECT_EQ(calls[1], 1u);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_THAT(written[1], testing::StartsWith("\nREQUEST: ["));
  }
}

TEST_F(TraceTransportTest, NothingIsWrittenWithTracingOff) {
  // Takes the place of the printer from SetUp; the exchange itself must still go through and
  // return its body.
  trace::SetLogger(std::make_shared<trace::NullLogger>());
  auto inner = std::make_shared<CannedTransport>();
  inner->answer = HTTPResponse{200, "200 OK", "HTTP/1.1", {}, "{}", false};
  TraceLoggingTransport transport(inner, SteppingClock());
  common::Result<HTTPResponse> got =
      transport.RoundTrip(HTTPRequest{"GET", *common::rest::ParseURL("http://h/x"), {}, ""});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Body, "{}");
  EXPECT_TRUE(printer_->calls().empty());
}

// The tracing transport sits below the client, so the trace includes headers the client adds, such
// as Accept and the default X-Auth-Token.
TEST_F(TraceTransportTest, TracesRealExchangesThroughTheRESTClient) {
  support::FakeServer server{support::FakeServer::StrictOptions()};
  support::ScriptedResponse chunked = support::Reply(200, R"({"refresh_token":"r"})");
  chunked.Chunked = true;
  server.On("GET", "/chunked", chunked);
  common::rest::Client client{NewTraceLoggingTransport(common::rest::NewHTTPTransport()), {}};
  client.DefaultHeader.Add("X-Auth-Token", "secret-token");
  nlohmann::json out;
  ASSERT_EQ(ErrorOf(client.Do(common::rest::NewRequest("GET", server.URL() + "/chunked"), out)), nullptr);
  // The caller decodes the real value although the trace shows it masked.
  EXPECT_EQ(out["refresh_token"], "r");
  std::vector<std::string> calls = printer_->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0],
              HasSubstr("GET /chunked HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                        "\r\nAccept: application/json\r\nContent-Type: application/json\r\n"
                        "X-Auth-Token: [PRIVATE DATA HIDDEN]\n\r\n\n"));
  EXPECT_THAT(calls[1], HasSubstr("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"));
  // The chunk size is hexadecimal: 15 is 21 bytes, the length of {"refresh_token":"r"} before
  // masking. The longer masked text does not change it.
  EXPECT_THAT(calls[1],
              HasSubstr("\r\n\r\n15\r\n{\"refresh_token\":\"[PRIVATE DATA HIDDEN]\"}\r\n0\r\n\r\n\n"));
}

// TZ strings count hours west of Greenwich as positive, the reverse of the printed offset: EST5
// gives -05:00, so 14:05:09 becomes 09:05:09, and IST-5:30 gives +05:30 and 19:35:09.
TEST(TraceTimes, LocalRFC3339WithZoneOffset) {
  struct Case {
    const char* tz;
    const char* want;
  } cases[] = {
      {"UTC", "2017-09-30T14:05:09Z"},
      {"EST5", "2017-09-30T09:05:09-05:00"},
      {"IST-5:30", "2017-09-30T19:35:09+05:30"},
  };
  for (const Case& c : cases) {
    TimeZone tz(c.tz);
    // The extra 900 ms must be cut off, not rounded: 14:05:09.9 still prints as :09.
    EXPECT_EQ(FormatRFC3339(kStart + std::chrono::milliseconds(900)), c.want) << c.tz;
  }
}

// Covers what the dump adds by itself. A 204 gets no Content-Length, while a plain body of "nope"
// gets a length of 4. DumpResponse adds no closing line feed, unlike the traced text.
TEST(TraceDump, ResponseFraming) {
  HTTPResponse no_content{204, "204 No Content", "HTTP/1.1", {}, "", false};
  no_content.Header.Add("X-Request-Id", "r1");
  EXPECT_EQ(DumpResponse(no_content), "HTTP/1.1 204 No Content\r\nX-Request-Id: r1\r\n\r\n");
  // The status has a code but no phrase, so the dump supplies "Not Found".
  HTTPResponse bare{404, "404", "HTTP/1.1", {}, "nope", false};
  EXPECT_EQ(DumpResponse(bare), "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
  // An empty chunked body is still framed, as the terminating chunk of size 0 alone.
  HTTPResponse empty_chunked{200, "200 OK", "HTTP/1.1", {}, "", true};
  EXPECT_EQ(DumpResponse(empty_chunked), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
}

}  // namespace
}  // namespace sdk::skyloft::http
