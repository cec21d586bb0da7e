/*
 * Runs a REST client against local fake servers and checks both what goes over the wire and what
 * comes back. A request is built by chained calls, the client adds its default headers and hands
 * it to a transport, and the answer is decoded into a JSON value, copied to a stream or turned
 * into an error. The servers record what they receive, so a test can also prove that nothing was
 * sent. Transports share connections within the process and take proxy and trust settings from the
 * environment, which is why several tests pin those variables first.
 */
#include "sdk/common/rest/client.h"

#include "sdk/common/rest/posix/curl_library.h"
#include "sdk/platform/posix/system.h"
#include "support/fake_server.h"
#include "support/latch.h"
#include "support/scoped_env.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

namespace sdk::common::rest {
namespace {

using support::FakeServer;
using support::RecordedRequest;
using support::Reply;
using support::ScriptedResponse;
using testing::ElementsAre;
using testing::HasSubstr;

// A build or transport error: no answer, not even an error answer, came back.
bool NothingReceived(const Result<HTTPResponse>& r) { return !r && !As<ErrorResponse>(r.error()); }

TEST(RestClient, SendsMergedQueryCanonicalHeadersDefaultsAndJSONBody) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("PUT", "/v1/items", Reply(200, R"({"id":"7"})"));
  Client client;
  // Both values of a default name are sent, but a name that the request sets itself, in whatever
  // case, replaces the default as a whole.
  client.DefaultHeader.Add("X-Default", "d1");
  client.DefaultHeader.Add("X-Default", "d2");
  client.DefaultHeader.Add("X-Product", "not sent: the request has its own");

  nlohmann::json body = {{"name", "a<b"}, {"n", 1}};
  nlohmann::json out;
  // The URL's own query and the added pairs are merged and sorted by name, and values of one name
  // keep their order: a=1 from the URL comes before the added a=3. A space is written as + and &
  // as %26.
  Result<HTTPResponse> r = client.Do(NewRequest("PUT", server.URL() + "/v1/items?b=2&a=1")
                                         .Query("c", "x y&z")
                                         .Query("a", "3")
                                         .Add("accept", "text/plain")
                                         .Add("x-product", "mine")
                                         .Body(body),
                                     out);

  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->StatusCode, 200);
  EXPECT_EQ(out, nlohmann::json({{"id", "7"}}));
  RecordedRequest got = server.LastRequest();
  EXPECT_EQ(got.Method, "PUT");
  EXPECT_EQ(got.Path, "/v1/items");
  EXPECT_EQ(got.Query, "a=1&a=3&b=2&c=x+y%26z");
  EXPECT_THAT(got.HeaderValues("Accept"), ElementsAre("text/plain"));
  EXPECT_THAT(got.HeaderValues("Content-Type"), ElementsAre("application/json"));
  EXPECT_THAT(got.HeaderValues("X-Default"), ElementsAre("d1", "d2"));
  EXPECT_THAT(got.HeaderValues("X-Product"), ElementsAre("mine"));
  // The JSON body has its keys sorted and < escaped, so n comes before name although it was given
  // second.
  EXPECT_EQ(got.Body, R"({"n":1,"name":"a\u003cb"})");
  // Names go out in canonical form, and nothing asks for compression.
  bool canonical_accept = false;
  // Compares the names as received, since the request spelled this one in lower case.
  for (const auto& [name, value] : got.Headers) canonical_accept |= name == "Accept";
  EXPECT_TRUE(canonical_accept);
  EXPECT_EQ(got.Header("Accept-Encoding"), "");
}

TEST(RestClient, GetWithoutBodyCarriesJSONDefaultsAndURLIsUnchangedWithoutQuery) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("GET", "/p", Reply(200, "{}"));
  // Without a Query call the URL's query has to go out byte for byte; decoding it and encoding it
  // again could change %2f or the semicolon.
  Result<HTTPResponse> r = Client{}.Do(NewRequest("GET", server.URL() + "/p?keep=%2f;odd"));
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  RecordedRequest got = server.LastRequest();
  EXPECT_EQ(got.Query, "keep=%2f;odd");
  EXPECT_EQ(got.Header("Accept"), "application/json");
  EXPECT_EQ(got.Header("Content-Type"), "application/json");
  EXPECT_EQ(got.Body, "");
}

TEST(RestClient, FormFieldsAreSortedAndReplaceTheContentType) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("POST", "/token", Reply(200, "{}"));
  // Fields are sorted by name and keep the order of their values, so b=2+3 stays before b=1. An
  // empty field is still sent, and once there are fields both the body and the content type set
  // here give way.
  Result<HTTPResponse> r = Client{}.Do(NewRequest("POST", server.URL() + "/token")
                                           .Set("Content-Type", "text/plain")
                                           .Field("scope", "")
                                           .Field("b", "2 3")
                                           .Field("a", "x")
                                           .Field("b", "1")
                                           .Body("ignored: fields win"));
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  RecordedRequest got = server.LastRequest();
  EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.Body, "a=x&b=2+3&b=1&scope=");
}

TEST(RestRequest, MultipartFormCarriesFilesThenFieldsWithEscapedNames) {
  auto content = std::make_shared<std::istringstream>("line1\nline2");
  // Build assembles the request without sending it, so the host is not contacted. Files come
  // before fields in the body, an empty content type becomes application/octet-stream, and quotes
  // and backslashes in a file name get a backslash.
  Result<HTTPRequest> built =
      NewRequest("POST", "http://h/upload")
          .Set("Content-Type", "application/json")
          .File("tpl", File{"my \"best\"\\file.zip", content, ""})
          .File("tpl", File{"b.json", std::make_shared<std::istringstream>("{}"), "application/json"})
          .Field("name", "n1")
          .Build();
  ASSERT_TRUE(built) << ErrorText(built.error());
  std::string type = built->Header.Get("Content-Type");
  ASSERT_THAT(type, testing::StartsWith("multipart/form-data; boundary="));
  // The boundary is not known beforehand, so it is taken from the header and then used to spell
  // out the expected body to the last byte.
  std::string b = type.substr(std::string("multipart/form-data; boundary=").size());
  EXPECT_EQ(b.size(), 60u);
  EXPECT_EQ(built->Body,
            "--" + b + "\r\n" +
                "Content-Disposition: form-data; name=\"tpl\"; filename=\"my \\\"best\\\"\\\\file.zip\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\nline1\nline2\r\n--" +
                b + "\r\n" +
                "Content-Disposition: form-data; name=\"tpl\"; filename=\"b.json\"\r\n"
                "Content-Type: application/json\r\n\r\n{}\r\n--" +
                b + "\r\n" + "Content-Disposition: form-data; name=\"name\"\r\n\r\nn1\r\n--" + b + "--\r\n");
}

TEST(RestClient, MultipartUploadReachesTheServer) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("POST", "/upload", Reply(201, ""));
  Result<HTTPResponse> r =
      Client{}.Do(NewRequest("POST", server.URL() + "/upload")
                      .File("tpl", File{"t.zip", std::make_shared<std::istringstream>("PK\x03\x04"), ""})
                      .Field("name", "n1"));
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  RecordedRequest got = server.LastRequest();
  EXPECT_THAT(got.Header("Content-Type"), testing::StartsWith("multipart/form-data; boundary="));
  ASSERT_EQ(got.Parts.size(), 2u);
  // Keyed by name, so the order of the parts does not matter here. A second part of the same name
  // would be overwritten, which the count above rules out.
  std::map<std::string, support::FormPart> parts;
  for (const auto& p : got.Parts) parts[p.Name] = p;
  EXPECT_EQ(parts["tpl"].FileName, "t.zip");
  EXPECT_EQ(parts["tpl"].ContentType, "application/octet-stream");
  EXPECT_EQ(parts["tpl"].Content, "PK\x03\x04");
  EXPECT_EQ(parts["name"].Content, "n1");
}

TEST(RestClient, SortsAnswersIntoResultsAndErrors) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("GET", "/404json", Reply(404, R"({"code":"NotFound"})"));
  server.On("GET", "/404empty", Reply(404, "", ""));
  server.On("GET", "/500text", Reply(500, "upstream <b>down</b> 100%", "text/html"));
  server.On("GET", "/500wrongkind", Reply(500, R"(["not","an","object"])"));
  server.On("GET", "/204", Reply(204, "", ""));
  server.On("GET", "/200blank", Reply(200, " \n "));
  server.On("GET", "/200formfeed", Reply(200, " \f "));
  server.On("GET", "/200json", Reply(200, R"({"a":1} trailing text)"));
  server.On("GET", "/200bad", Reply(200, "hello"));
  Client client;
  auto url = [&](const char* p) { return NewRequest("GET", server.URL() + p); };

  // A decodable error body is the caller's to look at, with no error.
  std::string code = "unchanged";
  // An error returned from here means that the body is not of the expected kind, and the client
  // then falls back to an ErrorResponse.
  auto decode_code = [&code](const nlohmann::json& v) -> Error {
    if (!v.is_object()) return NewError("not an object");
    code = v.value("code", "");
    return nullptr;
  };
  // The second argument is the target for a success answer, here none, and the third decodes the
  // body of an error answer.
  Result<HTTPResponse> r = client.Do(url("/404json"), nullptr, decode_code);
  EXPECT_EQ(ErrorOf(r), nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->StatusCode, 404);
  EXPECT_EQ(code, "NotFound");

  // An empty body gives the decoder nothing to read, so the status comes back as an ErrorResponse
  // with an empty message.
  r = client.Do(url("/404empty"), nullptr, decode_code);
  auto empty404 = As<ErrorResponse>(ErrorOf(r));
  ASSERT_TRUE(empty404);
  EXPECT_EQ(empty404->Error(), "Error response from server. Status code: 404; message: ");
  EXPECT_EQ(empty404->StatusCode, 404);

  // HTML is not JSON, so the text itself becomes the message, and its percent sign has to come
  // through as plain text.
  r = client.Do(url("/500text"), nullptr, decode_code);
  auto er = As<ErrorResponse>(ErrorOf(r));
  ASSERT_TRUE(er);
  EXPECT_EQ(er->StatusCode, 500);
  EXPECT_EQ(er->Message, "upstream <b>down</b> 100%");

  // This body is valid JSON, but the decoder refuses an array, which leads to the same kind of
  // error.
  r = client.Do(url("/500wrongkind"), nullptr, decode_code);
  EXPECT_TRUE(As<ErrorResponse>(ErrorOf(r)));

  // A non-success answer without an error result is an ErrorResponse even with JSON.
  r = client.Do(url("/404json"));
  EXPECT_EQ(ErrorText(ErrorOf(r)),
            R"(Error response from server. Status code: 404; message: {"code":"NotFound"})");

  nlohmann::json out;
  // A blank answer is an error just where a value is expected: the same 204 passes below when no
  // target is given.
  EXPECT_EQ(ErrorOf(client.Do(url("/204"), out)), ErrEmptyResponseBody);
  EXPECT_EQ(ErrorOf(client.Do(url("/200blank"), out)), ErrEmptyResponseBody);
  EXPECT_EQ(ErrEmptyResponseBody->Error(), "empty response body");
  EXPECT_EQ(ErrorOf(client.Do(url("/204"))), nullptr);

  // Reading stops after the first JSON value, so the text behind it does no harm.
  EXPECT_EQ(ErrorOf(client.Do(url("/200json"), out)), nullptr);
  EXPECT_EQ(out, nlohmann::json({{"a", 1}}));

  r = client.Do(url("/200bad"), out);
  ASSERT_NE(ErrorOf(r), nullptr);
  EXPECT_NE(ErrorOf(r), ErrEmptyResponseBody);
  EXPECT_THAT(ErrorOf(r)->Error(), HasSubstr("invalid JSON"));
  // A form feed is no JSON white space: such a body is content, and bad.
  r = client.Do(url("/200formfeed"), out);
  ASSERT_NE(ErrorOf(r), nullptr);
  EXPECT_NE(ErrorOf(r), ErrEmptyResponseBody);

  std::ostringstream sink;
  // A stream target takes the body as it is, so text that failed as JSON above is fine here.
  EXPECT_EQ(ErrorOf(client.Do(url("/200bad"), sink)), nullptr);
  EXPECT_EQ(sink.str(), "hello");
}

TEST(RestClient, AnswerBeyondTheLimitIsGivenUpWithAClearError) {
  FakeServer server{FakeServer::StrictOptions()};
  const std::string body(3000, 'x');
  server.On("GET", "/sized", Reply(200, body, "text/plain"));
  ScriptedResponse chunked = Reply(200, body, "text/plain");
  // A chunked answer does not announce its size, so the limit can be noticed only by counting what
  // arrives.
  chunked.Chunked = true;
  server.On("GET", "/chunked", chunked);
  ScriptedResponse headers = Reply(200, "", "text/plain");
  // The values alone come to 40 * 100 = 4000 bytes, beyond the limit of 2048 although the body is
  // empty.
  headers.Headers.assign(40, {"X-Padding", std::string(100, 'h')});
  server.On("GET", "/headers", headers);

  TransportOptions options;
  options.MaxAnswerBytes = 2048;
  Client small{NewHTTPTransport(options), {}};
  // Announced by Content-Length, only found while receiving, or all in headers.
  for (const char* path : {"/sized", "/chunked", "/headers"}) {
    SCOPED_TRACE(path);
    std::ostringstream sink;
    Result<HTTPResponse> r = small.Do(NewRequest("GET", server.URL() + path), sink);
    EXPECT_TRUE(NothingReceived(r));
    EXPECT_EQ(ErrorText(ErrorOf(r)), "Get \"" + server.URL() + path +
                                         "\": the answer is larger than 2048 bytes, the most one answer may "
                                         "bring; giving up");
    // Nothing may reach the caller's stream, not even the part that was within the limit.
    EXPECT_EQ(sink.str(), "");
  }

  // The body of 3000 bytes now fits together with its headers. The padded headers would still be
  // too large: 40 names and values of 109 bytes make 4360.
  options.MaxAnswerBytes = 4096;
  Client roomy{NewHTTPTransport(options), {}};
  for (const char* path : {"/sized", "/chunked"}) {
    std::ostringstream sink;
    EXPECT_EQ(ErrorOf(roomy.Do(NewRequest("GET", server.URL() + path), sink)), nullptr) << path;
    EXPECT_EQ(sink.str(), body) << path;
  }
  // The cap a transport has unless told otherwise: 64 MB.
  EXPECT_EQ(TransportOptions{}.MaxAnswerBytes, 67108864u);
}

TEST(RestClient, ErrorTextsShowTheStartOfALargeBody) {
  // An error text shows the first 4 KiB of a body.
  const std::string big = std::string(4095, 'a') + "\xc3\xa9" + std::string(100, 'z');
  struct Case {
    std::string body;
    std::string shown;
  } cases[] = {
      {"", ""},
      {std::string(4096, 'a'), std::string(4096, 'a')},
      {std::string(4101, 'a'), std::string(4096, 'a') + " [... 5 more bytes left out]"},
      // A two-byte character across the limit is left out whole.
      {big, std::string(4095, 'a') + " [... 102 more bytes left out]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BodyExcerpt(c.body), c.shown) << c.body.size();
    EXPECT_EQ(ErrorResponse(500, c.body).Error(),
              "Error response from server. Status code: 500; message: " + c.shown);
  }
}

TEST(RestClient, BuildErrorsSendNothing) {
  FakeServer server{FakeServer::StrictOptions()};
  Client client;
  // The bad byte is in the URL itself, and adding a query must not hide it by encoding it away.
  Result<HTTPResponse> r = client.Do(NewRequest("GET", server.URL() + "/a\x01").Query("x", "1"));
  EXPECT_TRUE(NothingReceived(r));
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("invalid control character in URL"));

  r = client.Do(NewRequest("BAD METHOD", server.URL() + "/a"));
  EXPECT_EQ(ErrorText(ErrorOf(r)), "net/http: invalid method \"BAD METHOD\"");

  // A line break would start another header; a NUL would end the value
  // early, so that a token or locale read from a file went out cut short.
  for (const std::string& value :
       {std::string("v\r\nEvil: 1"), std::string("bearer abc\0def", 15), std::string("\0", 1)}) {
    r = client.Do(NewRequest("GET", server.URL() + "/a").Add("Authorization", value));
    EXPECT_EQ(ErrorText(ErrorOf(r)), "net/http: invalid header field value for \"Authorization\"");
  }
  // The explicit length keeps the NUL inside the name; a plain literal would end there and give
  // the valid name X-A.
  r = client.Do(NewRequest("GET", server.URL() + "/a").Add(std::string("X-A\0B", 5), "v"));
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("invalid header field name"));

  r = client.Do(NewRequest("GET", "ftp://127.0.0.1/x"));
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("unsupported protocol scheme"));
  // Looked at once, after the last refusal, so it covers each request above that was addressed to
  // this server.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(RestClient, TransportErrorsComeBackWithoutResponse) {
  int port;
  {
    // The server gives up its port at the end of this block, so the request below should find
    // nobody listening.
    FakeServer closed{FakeServer::StrictOptions()};
    port = closed.Port();
  }
  Result<HTTPResponse> r = Client{}.Do(NewRequest("GET", "http://127.0.0.1:" + std::to_string(port) + "/x"));
  EXPECT_TRUE(NothingReceived(r));
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("Get \"http://127.0.0.1:"));
}

TEST(RestClient, TimeLimitEndsASlowExchange) {
  // Declared before the server, and so destroyed after it, because the handler holds a reference
  // to this latch.
  support::Latch gaveUp;
  FakeServer server{FakeServer::StrictOptions()};
  // The answer waits until the client has given up; a client that ignores
  // its limit gets it only at the end of the bounded wait.
  server.On("GET", "/slow", [&gaveUp](const RecordedRequest&) {
    (void)gaveUp.WaitFor(support::kEventWait);
    return Reply(200, "{}");
  });
  server.On("GET", "/fast", Reply(200, "{}"));
  // The first member turns certificate checks off when true, and the second limits the whole
  // exchange.
  Client client{NewHTTPTransport({false, std::chrono::milliseconds(100)}), {}};
  Result<HTTPResponse> r = client.Do(NewRequest("GET", server.URL() + "/slow"));
  // Has to come after the request and before the server goes away, or the handler would sit out
  // its full wait.
  gaveUp.Open();
  EXPECT_TRUE(NothingReceived(r)) << "the 100 ms limit did not end the exchange";
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("timed out"));
  // The same client must still work after an exchange that was cut off.
  EXPECT_EQ(ErrorOf(client.Do(NewRequest("GET", server.URL() + "/fast"))), nullptr);
}

TEST(RestClient, SilentServerIsGivenUpWithoutAnOverallLimit) {
  support::SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  TransportOptions options;
  // No overall limit is set, so this is the one option here that ends the wait, and one second
  // keeps the test short.
  options.LowSpeedTime = std::chrono::seconds(1);
  Result<HTTPResponse> r = Client{NewHTTPTransport(options), {}}.Do(NewRequest("GET", silent.URL() + "/x"));
  EXPECT_TRUE(NothingReceived(r));
  EXPECT_EQ(ErrorText(ErrorOf(r)),
            "Get \"" + silent.URL() +
                "/x\": the server sent nothing for 1 seconds (less than 1 byte per second); "
                "giving up");
}

TEST(RestClient, TimeLimitFromSecondsIsClampedAndKeepsAHugeLimitWhole) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  EXPECT_EQ(TimeLimit(0), milliseconds(0));
  EXPECT_EQ(TimeLimit(-7), milliseconds(0));
  EXPECT_EQ(TimeLimit(3), milliseconds(3000));
  // The result is held at 0x7fffffff = 2147483647 seconds instead of being multiplied out beyond
  // 64 bits.
  EXPECT_EQ(TimeLimit(INT64_MAX), seconds(0x7fffffff));
  // The smallest number of seconds whose milliseconds overflow: 9223372036854776 * 1000 is just
  // above INT64_MAX. A check made after multiplying would miss it.
  EXPECT_EQ(TimeLimit(INT64_MAX / 1000 + 1), seconds(0x7fffffff));
  // A limit that wrapped to a tiny one would end this exchange: its answer
  // waits until an exchange that began after it, with a limit of 100 ms,
  // has been given up.
  support::Latch arrived, shortLimitPassed, released;
  FakeServer server;
  server.On("GET", "/slowish", [&](const RecordedRequest&) {
    // Tells the reference thread that the exchange with the huge limit is under way, so that its
    // own 100 ms start later.
    arrived.Open();
    (void)shortLimitPassed.WaitFor(support::kEventWait);
    return Reply(200, "{}");
  });
  server.On("GET", "/held", [&](const RecordedRequest&) {
    (void)released.WaitFor(support::kEventWait);
    return Reply(200, "{}");
  });
  // Runs beside the main thread, which is blocked in its request until this one opens
  // shortLimitPassed. The two handlers therefore have to be served at the same time.
  std::thread reference([&] {
    if (!arrived.WaitFor(support::kEventWait))
      ADD_FAILURE() << "the request with the huge limit never arrived";
    Client shortLimit{NewHTTPTransport({false, std::chrono::milliseconds(100)}), {}};
    Result<HTTPResponse> r = shortLimit.Do(NewRequest("GET", server.URL() + "/held"));
    EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("timed out"));
    shortLimitPassed.Open();
    // Lets the handler of /held return, as its client has already given up.
    released.Open();
  });
  TransportOptions options;
  options.Timeout = TimeLimit(INT64_MAX);
  Client client{NewHTTPTransport(options), {}};
  Result<HTTPResponse> r = client.Do(NewRequest("GET", server.URL() + "/slowish"));
  shortLimitPassed.Open();  // in case the reference thread failed early
  // The thread uses locals of this test by reference, so it must end before they do.
  reference.join();
  EXPECT_EQ(ErrorOf(r), nullptr) << "the huge limit ended the exchange before a 100 ms one";
}

// A request with a body or credentials that libcurl would pass on reaches
// the origin it was sent to and no other; one without them follows a
// redirect anywhere (without Authorization); redirects on one origin are
// followed whatever the request carries.
TEST(RestClient, RedirectsLeaveTheOriginOnlyWithoutBodyOrCredentials) {
  // Two servers alive at once have different addresses, which is enough to make them two origins.
  FakeServer other;
  FakeServer server;
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    other.On(method, "/there", Reply(200, R"({"at":"other"})"));
    server.On(method, "/here", Reply(200, R"({"at":"same"})"));
    // Statuses 307 and 308 keep the method and the body across a redirect, so following one would
    // pass both on.
    ScriptedResponse away = Reply(307, "");
    away.Headers = {{"Location", other.URL() + "/there"}};
    server.On(method, "/away", away);
    ScriptedResponse near = Reply(308, "");
    // A relative location stays on the origin that answered.
    near.Headers = {{"Location", "/here"}};
    server.On(method, "/near", near);
  }
  // The method counts as well as the body: PATCH without a body is refused, while DELETE without
  // one is followed. Authorization alone does not stop a redirect, because it is dropped on the
  // way to the other origin.
  const struct {
    const char* method;
    std::string body;
    const char* header;  // sent with the value "secret"
    const char* path;
    const char* at;  // where the answer came from; "" for the refusal
  } cases[] = {
      {"POST", R"({"auth_password":"p"})", nullptr, "/away", ""},
      {"PUT", "{}", nullptr, "/away", ""},
      {"PATCH", "", nullptr, "/away", ""},
      {"DELETE", "{}", nullptr, "/away", ""},
      {"GET", "", "X-Auth-Token", "/away", ""},
      {"GET", "", "X-Api-Key", "/away", ""},
      {"GET", "", "Authorization", "/away", "other"},
      {"DELETE", "", nullptr, "/away", "other"},
      {"POST", R"({"auth_password":"p"})", "X-Auth-Token", "/near", "same"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + (c.header ? c.header : "") + " " + c.body);
    // The servers are shared by the cases, so records of an earlier case would spoil the checks on
    // the last request.
    other.ClearRequests();
    server.ClearRequests();
    Request request = NewRequest(c.method, server.URL() + c.path);
    if (!c.body.empty()) request.Body(c.body);
    if (c.header) request.Set(c.header, "secret");
    nlohmann::json out;
    // Taken before the request, because an earlier case that was followed may already have
    // connected to the other server.
    const int connections = other.Connections();
    Result<HTTPResponse> r = Client{}.Do(request, out);
    if (std::string(c.at).empty()) {
      // Refused before a connection was made: the other origin sees no
      // connection, let alone a TLS hello or a request.
      EXPECT_EQ(other.Connections(), connections);
      std::string verb = c.method;
      // Starts at 1 to keep the first letter, so that PATCH becomes Patch, as the error text
      // writes it.
      for (size_t k = 1; k < verb.size(); ++k) verb[k] = static_cast<char>(std::tolower(verb[k]));
      EXPECT_EQ(ErrorText(ErrorOf(r)), verb + " \"" + server.URL() + c.path + "\": the answer redirects to " +
                                           other.URL() +
                                           "/there, another origin, where this request's body and "
                                           "credentials are not sent");
      EXPECT_TRUE(other.Requests().empty());
      continue;
    }
    ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
    EXPECT_EQ(out["at"], c.at);
    // The last record is the request after the redirect; on the same origin the first one, to
    // /near, stands before it.
    const std::vector<RecordedRequest> got = (std::string(c.at) == "other" ? other : server).Requests();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().Method, c.method);
    EXPECT_EQ(got.back().Body, c.body);
    if (c.header) {
      EXPECT_EQ(got.back().Header(c.header), std::string(c.at) == "other" ? "" : "secret");
    }
  }
}

TEST(RestClient, RedirectsAreFollowedOnlyWhenAllowed) {
  FakeServer server;
  ScriptedResponse redirect = Reply(307, "");
  redirect.Headers = {{"Location", "/elsewhere"}};
  server.On("GET", "/token", redirect);
  server.On("GET", "/elsewhere", Reply(200, "{}"));

  Result<HTTPResponse> followed = Client{}.Do(NewRequest("GET", server.URL() + "/token"));
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->StatusCode, 200);

  TransportOptions options;
  options.FollowRedirects = false;
  // With redirects off the 307 is the final answer, and as it is no success it comes back as an
  // ErrorResponse.
  Result<HTTPResponse> kept =
      Client{NewHTTPTransport(options), {}}.Do(NewRequest("GET", server.URL() + "/token"));
  auto redirect_answer = As<ErrorResponse>(ErrorOf(kept));
  ASSERT_TRUE(redirect_answer);
  EXPECT_EQ(redirect_answer->StatusCode, 307);
  // The followed request made two, to /token and /elsewhere, and the kept one made one.
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(RestClient, SequentialRequestsReuseOneConnection) {
  FakeServer server{FakeServer::StrictOptions()};
  server.On("GET", "/n", Reply(200, R"({"ok":true})"));
  server.On("POST", "/n", Reply(201, R"({"ok":true})"));
  // Two clients with transports of their own still share the process's connections.
  Client first{NewHTTPTransport(), {}};
  Client second{NewHTTPTransport(), {}};
  // Requests 0 to 99 use the first client and the rest the second. If each transport kept
  // connections of its own, the count below would be 2 instead of 1.
  for (int i = 0; i < 200; ++i) {
    nlohmann::json out;
    Request req =
        i % 2 ? NewRequest("GET", server.URL() + "/n") : NewRequest("POST", server.URL() + "/n").Body("{}");
    ASSERT_EQ(ErrorOf((i < 100 ? first : second).Do(req, out)), nullptr) << "request " << i;
  }
  EXPECT_EQ(server.Requests().size(), 200u);
  EXPECT_EQ(server.Connections(), 1);
}

TEST(RestClient, ProxyFromEnvironmentButNeverForLoopback) {
  FakeServer proxy{FakeServer::StrictOptions()};
  // A proxy receives the absolute URL as the request target.
  proxy.On("GET", "http://catalog.example.invalid/via-proxy", Reply(200, "{}"));
  FakeServer direct{FakeServer::StrictOptions()};
  direct.On("GET", "/direct", Reply(200, "{}"));
  // Exclusion lists or a REQUEST_METHOD left over from the surrounding environment could change
  // whether the proxy is used, so they are unset.
  support::ScopedEnv env{{"HTTP_PROXY", proxy.URL()},
                         {"NO_PROXY", std::nullopt},
                         {"no_proxy", std::nullopt},
                         {"REQUEST_METHOD", std::nullopt}};
  Client client;

  // The proxy gets the absolute URL of a remote host; no name is resolved here.
  Result<HTTPResponse> r = client.Do(NewRequest("GET", "http://catalog.example.invalid/via-proxy"));
  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  EXPECT_EQ(proxy.LastRequest().Header("Host"), "catalog.example.invalid");

  // HTTP_PROXY is still set here, but a loopback address is reached directly, so the proxy's count
  // stays at one.
  EXPECT_EQ(ErrorOf(client.Do(NewRequest("GET", direct.URL() + "/direct"))), nullptr);
  EXPECT_EQ(direct.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

TEST(RestClient, HTTPSVerificationFollowsSettingsAndSSLCertFile) {
  FakeServer server(FakeServer::Options{true, nullptr});
  server.On("GET", "/secure", Reply(200, R"({"tls":true})"));
  // Trust settings of the machine running the test must not decide the outcome.
  support::ScopedEnv env{{"SSL_CERT_FILE", std::nullopt}, {"SSL_CERT_DIR", std::nullopt}};

  Result<HTTPResponse> r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/secure"));
  EXPECT_TRUE(NothingReceived(r));
  EXPECT_THAT(ErrorText(ErrorOf(r)), HasSubstr("certificate"));

  nlohmann::json out;
  // With verification turned off the same server is accepted although its authority is unknown.
  r = Client{NewHTTPTransport({true, {}}), {}}.Do(NewRequest("GET", server.URL() + "/secure"), out);
  EXPECT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  EXPECT_EQ(out["tls"], true);

  {
    // Lasts for this block alone. After it SSL_CERT_FILE is unset again, which the last request
    // depends on to be refused.
    support::ScopedEnv trust("SSL_CERT_FILE", server.Certificates()->CACertFile());
    r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/secure"));
    EXPECT_EQ(ErrorOf(r), nullptr) << ErrorText(ErrorOf(r));
  }
  // The connection kept from the trusted exchange is not reused by a
  // transport that does not trust the server.
  r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/secure"));
  EXPECT_EQ(
      ErrorText(ErrorOf(r)),
      "Get \"" + server.URL() + "/secure\": SSL certificate problem: unable to get local issuer certificate");
}

// SSL_CERT_FILE is read only when it is a regular file of at most 64 MB: a
// pipe or a device would block or never end. Anything else fails every
// request with a clear error, before anything is sent.
TEST(RestClient, TrustFileThatIsNotARegularFileOfASaneSizeIsAClearError) {
  FakeServer server(FakeServer::Options{true, nullptr});
  server.On("GET", "/secure", Reply(200, "{}"));
  support::TempDir dir;
  const std::string large = dir.Path("large.pem");
  {
    std::ofstream out(large);
    // Seeking to 65 * 1024 * 1024 and writing one byte gives a file over the limit of 64 * 1024 *
    // 1024 = 67108864 bytes without filling the disk.
    out.seekp(static_cast<std::streamoff>(65 << 20));
    out << "\n";  // a sparse file of 65 MB
  }
  const std::string fifo = dir.Path("trust.fifo");
  // Nobody writes to this pipe, so simply opening it for reading would block.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, why;
  } cases[] = {
      {dir.path(), "read " + dir.path() + ": is a directory"},
      {dir.Path("missing.pem"), "open " + dir.Path("missing.pem") + ": no such file or directory"},
      {large, "read " + large + ": file is larger than 64 MB"},
      {fifo, "read " + fifo + ": not a regular file"},
      {"/dev/zero", "read /dev/zero: not a regular file"},
  };
  for (const auto& c : cases) {
    // A transport is made anew for each path while the variable is set, and the error must name
    // both the variable and the reason.
    support::ScopedEnv env{{"SSL_CERT_FILE", c.path}, {"SSL_CERT_DIR", std::nullopt}};
    Result<HTTPResponse> r = Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", server.URL() + "/secure"));
    EXPECT_EQ(ErrorText(ErrorOf(r)), "Get \"" + server.URL() + "/secure\": SSL_CERT_FILE: " + c.why);
  }
  EXPECT_TRUE(server.Requests().empty());
}

// A folder of certificates is read by hashed name as chains are verified,
// and only where the name is a regular file of at most 64 MB: anything else
// there is passed over (the authority's next name is still looked at)
// instead of blocking the verification or reading without end.
TEST(RestClient, TrustFolderReadsOnlyRegularFilesOfASaneSize) {
  // Shared with the server, so the authority copied into the folders below is the one that signed
  // its certificate.
  auto certificates = std::make_shared<support::TestCertificates>();
  FakeServer server(FakeServer::Options{true, certificates});
  server.On("GET", "/secure", Reply(200, "{}"));
  const std::vector<std::string> hashed = support::ListDir(certificates->CACertDir());
  ASSERT_EQ(hashed.size(), 1u);
  ASSERT_TRUE(hashed[0].ends_with(".0"));
  // OpenSSL looks up an authority as the hash of its name followed by .0, then .1 and so on.
  // Cutting off the digit allows both names to be built.
  const std::string stem = hashed[0].substr(0, hashed[0].size() - 1);  // "<hash>."
  const std::string authority = *support::ReadFile(certificates->CACertFile());
  const struct {
    const char* what;
    // Puts the unsuitable entry at the given path and returns whether that worked.
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"device", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
      {"file larger than 64 MB",
       [](const std::string& p) {
         std::ofstream out(p);
         out.seekp(static_cast<std::streamoff>(65 << 20));
         out << "\n";  // sparse
         return out.good();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    // The unsuitable entry takes the first name and the real authority the second, so the request
    // succeeds only if the search goes on past the first.
    const std::string first = dir.Path(stem + "0");
    ASSERT_TRUE(c.make(first));
    support::WriteFile(dir.Path(stem + "1"), authority);
    support::ScopedEnv env{{"SSL_CERT_FILE", std::nullopt}, {"SSL_CERT_DIR", dir.path()}};
    // On a thread of its own, so that a request that blocks fails the test
    // rather than hanging it.
    auto sent = std::make_shared<std::promise<std::string>>();
    std::future<std::string> got = sent->get_future();
    std::thread([sent, url = server.URL() + "/secure"] {
      sent->set_value(ErrorText(ErrorOf(Client{NewHTTPTransport(), {}}.Do(NewRequest("GET", url)))));
    }).detach();
    if (got.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the request is still running after 20 seconds";
      // A writer that comes and goes lets a reader blocked on the pipe go on.
      if (int fd = ::open(first.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
      // Gives the freed request a little time to finish before the folder and the environment go
      // away.
      got.wait_for(std::chrono::seconds(5));
      continue;
    }
    // An empty error text means that the request succeeded.
    EXPECT_EQ(got.get(), "");
  }
  EXPECT_EQ(server.Requests().size(), std::size(cases));
}

// Eight threads side by side, each with its own transport, as a pooled run
// sends: the server whose authority SSL_CERT_FILE or SSL_CERT_DIR names is
// trusted on every connection, and one signed by another authority is
// refused before a request reaches it.
TEST(RestClient, HTTPSTrustFromTheEnvironmentOnManyThreads) {
  auto certificates = std::make_shared<support::TestCertificates>();
  FakeServer other(FakeServer::Options{true, nullptr});
  const std::string refused =
      "Get \"" + other.URL() + "/secure\": SSL certificate problem: unable to get local issuer certificate";
  // Each case sets one of the two variables and unsets the other, so trust can come from one
  // source alone.
  const std::pair<support::ScopedEnv::Value, support::ScopedEnv::Value> cases[] = {
      {certificates->CACertFile(), std::nullopt},
      {std::nullopt, certificates->CACertDir()},
  };
  for (const auto& [file, dir] : cases) {
    SCOPED_TRACE(file ? "SSL_CERT_FILE" : "SSL_CERT_DIR");
    support::ScopedEnv env{{"SSL_CERT_FILE", file}, {"SSL_CERT_DIR", dir}};
    // A new server for each case means new connections, so trust gained through the file cannot
    // carry over to the folder.
    FakeServer trusted(FakeServer::Options{true, certificates});
    trusted.On("GET", "/secure", Reply(200, "{}"));
    // Sized before the threads start, so each can write to its own element without a lock.
    std::vector<std::string> failures(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
      // The index is copied because the loop changes t while the threads run.
      threads.emplace_back([&, t] {
        Client client{NewHTTPTransport(), {}};
        for (int i = 0; i < 3; ++i) {
          if (Error err = ErrorOf(client.Do(NewRequest("GET", trusted.URL() + "/secure"))))
            failures[t] += "trusted server: " + ErrorText(err) + "\n";
          // The refusal must have the same text on each try, also right after a trusted exchange
          // by the same client.
          if (std::string got = ErrorText(ErrorOf(client.Do(NewRequest("GET", other.URL() + "/secure"))));
              got != refused)
            failures[t] += "other server: " + got + "\n";
        }
      });
    }
    // The strings may be read once their writers have ended.
    for (std::thread& th : threads) th.join();
    for (const std::string& f : failures) EXPECT_EQ(f, "");
    // Eight threads with three rounds each make 24 requests.
    EXPECT_EQ(trusted.Requests().size(), 8u * 3);
  }
  EXPECT_TRUE(other.Requests().empty());
}

TEST(RestClient, MissingLibcurlIsAClearError) {
  // The name matches no library, so loading fails, and the error has to name both the file and the
  // package to install.
  Error err = ProbeCurlLibrary("libcurl-offerkeep-missing.so.4");
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(err->Error(), HasSubstr("cannot load libcurl-offerkeep-missing.so.4"));
  EXPECT_THAT(err->Error(), HasSubstr("install the package libcurl4"));
  EXPECT_EQ(ProbeCurlLibrary("libcurl.so.4"), nullptr);
  // The name the transport opens is the one that loads.
  EXPECT_EQ(ProbeCurlLibrary(sdk::platform::posix::Libcurl().name), nullptr);
}

}  // namespace
}  // namespace sdk::common::rest
