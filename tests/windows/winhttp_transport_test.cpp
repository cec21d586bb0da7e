// The WinHTTP transport against real servers on the build machine, run
// under Wine by tests/windows/run_transport_checks.sh, which starts
// tests/windows/transport_server.py and names its ports, certificate
// authorities and logs in OFFERKEEP_CHECK_* variables. Without them every
// case is skipped.
#include "sdk/common/env/env.h"
#include "sdk/common/rest/transport.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace sdk::common::rest;
using sdk::common::Result;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The addresses carry no trailing slash, so a test appends a path such as /echo directly. The
// HTTPS port is also kept as a number to build the same address with localhost as its host.
struct Check {
  std::string http, https, other_name;  // base URLs on 127.0.0.1
  std::string ca, other_ca, state;      // Windows paths
  int https_port = 0;
};

// The servers' addresses, or nothing when the script did not start them.
std::optional<Check> Servers() {
  // This one variable decides whether the tests run. Once it is set the others must be too:
  // std::stoi throws when the HTTPS port is not a number.
  const std::string http = sdk::common::env::Get("OFFERKEEP_CHECK_HTTP_PORT");
  if (http.empty()) return std::nullopt;
  Check c;
  c.http = "http://127.0.0.1:" + http;
  c.https_port = std::stoi(sdk::common::env::Get("OFFERKEEP_CHECK_HTTPS_PORT"));
  c.https = "https://127.0.0.1:" + std::to_string(c.https_port);
  c.other_name = "https://127.0.0.1:" + sdk::common::env::Get("OFFERKEEP_CHECK_OTHER_NAME_PORT");
  c.ca = sdk::common::env::Get("OFFERKEEP_CHECK_CA");
  c.other_ca = sdk::common::env::Get("OFFERKEEP_CHECK_OTHER_CA");
  c.state = sdk::common::env::Get("OFFERKEEP_CHECK_STATE");
  return c;
}

// A macro and not a function, because GTEST_SKIP returns from the function it is written in, which
// has to be the test itself. It declares two names, so it fits once per scope; c refers into
// servers and lives as long as it does.
#define SERVERS_OR_SKIP(c)                                                                \
  const std::optional<Check> servers = Servers();                                         \
  if (!servers) GTEST_SKIP() << "no servers (run tests/windows/run_transport_checks.sh)"; \
  const Check& c = *servers

// The parsed address is dereferenced without a check, so url must be valid.
HTTPRequest Req(const std::string& method, const std::string& url, std::string body = "") {
  HTTPRequest r;
  r.Method = method;
  r.URL = *ParseURL(url);
  r.Body = std::move(body);
  return r;
}

// Success gives an empty string, so comparing this with an expected message also fails when a
// request wrongly succeeds.
std::string Text(const Result<HTTPResponse>& r) { return r ? "" : r.error()->Error(); }

// The lines a server log gained since `from` lines.
std::vector<std::string> LogLines(const Check& c, const char* name, size_t from = 0) {
  // The file is opened afresh on each call, so lines added since the last call are seen.
  std::ifstream in(c.state + "\\" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // With five lines, from = 3 gives the last two and from = 5 gives none; the check also keeps the
  // iterator below within range.
  if (from >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
}

TEST(WinHTTPTransport, RoundTripKeepsStatusHeadersAndBodyAsReceived) {
  SERVERS_OR_SKIP(c);
  // A proxy set on the build machine would otherwise stand between the transport and the test
  // server.
  support::ScopedEnv env{{"HTTP_PROXY", std::nullopt}, {"http_proxy", std::nullopt}};
  std::shared_ptr<Transport> t = NewHTTPTransport();
  HTTPRequest post = Req("POST", c.http + "/echo?x=1", R"({"a":1})");
  post.Header.Add("X-Test", "t");
  Result<HTTPResponse> r = t->RoundTrip(post);
  ASSERT_TRUE(r) << Text(r);
  EXPECT_EQ(r->StatusCode, 201);
  EXPECT_EQ(r->Status, "201 Created");
  EXPECT_EQ(r->Proto, "HTTP/1.1");
  EXPECT_FALSE(r->Chunked);
  EXPECT_EQ(r->Header.Get("Content-Type"), "text/plain");
  // Repeated fields stay separate values in the order received, not joined into one.
  EXPECT_EQ(r->Header.Values("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(r->Header.Get("X-Zeta"), "last");
  // The echo answer is the method, target, X-Test value and body, separated by spaces.
  EXPECT_EQ(r->Body, R"(POST /echo?x=1 t {"a":1})");

  r = t->RoundTrip(Req("GET", c.http + "/chunked"));
  ASSERT_TRUE(r) << Text(r);
  EXPECT_TRUE(r->Chunked);
  // Chunking is reported by the flag alone; the header is taken out because the body is already
  // joined.
  EXPECT_FALSE(r->Header.Has("Transfer-Encoding"));
  EXPECT_EQ(r->Body, "hello world");

  // No decompression: the bytes as sent.
  r = t->RoundTrip(Req("GET", c.http + "/gzip"));
  ASSERT_TRUE(r) << Text(r);
  EXPECT_EQ(r->Header.Get("Content-Encoding"), "gzip");
  // The length is given because the last byte is zero: without it the string would end after three
  // bytes.
  EXPECT_EQ(r->Body, std::string("\x1f\x8b\x08\x00", 4));
}

// Reuse belongs to one transport object, so all four requests go through t. The first opens the
// connection, and the count is taken only after it.
TEST(WinHTTPTransport, SequentialRequestsReuseOneConnection) {
  SERVERS_OR_SKIP(c);
  std::shared_ptr<Transport> t = NewHTTPTransport();
  ASSERT_TRUE(t->RoundTrip(Req("GET", c.http + "/echo")));
  const size_t before = LogLines(c, "connections.log").size();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->RoundTrip(Req("GET", c.http + "/echo")));
  EXPECT_THAT(LogLines(c, "connections.log", before), IsEmpty());
}

TEST(WinHTTPTransport, TrustsSSLCertFileForAddressesAndNames) {
  SERVERS_OR_SKIP(c);
  support::ScopedEnv env("SSL_CERT_FILE", c.ca);
  // The certificate has to cover the numeric address as well as the name, since both reach the
  // same port.
  for (const std::string& base : {c.https, "https://localhost:" + std::to_string(c.https_port)}) {
    Result<HTTPResponse> r = NewHTTPTransport()->RoundTrip(Req("GET", base + "/echo"));
    ASSERT_TRUE(r) << base << ": " << Text(r);
    // Two spaces end the text because both the X-Test value and the body are empty.
    EXPECT_EQ(r->Body, "GET /echo  ");
  }
}

// A server that fails the check receives nothing of the request: not its
// headers, not its token.
TEST(WinHTTPTransport, RefusedServerReceivesNoRequest) {
  SERVERS_OR_SKIP(c);
  // The first two cases fail on the issuer, the last two on the host name although the issuer is
  // accepted. A ca of std::nullopt runs the case without SSL_CERT_FILE.
  const struct {
    const char* name;
    std::optional<std::string> ca;
    std::string url;
    const char* why;
  } cases[] = {
      {"unknown authority", c.other_ca, c.https + "/echo",
       "SSL certificate problem: unable to get local issuer certificate"},
      {"system store only", std::nullopt, c.https + "/echo",
       "SSL certificate problem: unable to get local issuer certificate"},
      {"address not named", c.ca, c.other_name + "/echo",
       "SSL: no alternative certificate subject name matches target host name '127.0.0.1'"},
      {"name not named", c.ca,
       "https://localhost:" + c.other_name.substr(c.other_name.rfind(':') + 1) + "/echo",
       "SSL: no alternative certificate subject name matches target host name 'localhost'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    support::ScopedEnv env("SSL_CERT_FILE", k.ca);
    // Counted anew for each case, so that requests logged earlier do not matter.
    const size_t before = LogLines(c, "requests.log").size();
    HTTPRequest get = Req("GET", k.url);
    get.Header.Add("Authorization", "bearer secret");
    Result<HTTPResponse> r = NewHTTPTransport()->RoundTrip(get);
    EXPECT_EQ(Text(r), "Get \"" + k.url + "\": " + k.why);
    EXPECT_THAT(LogLines(c, "requests.log", before), IsEmpty());
  }
}

// The authority set here signed neither certificate, and the second address also fails the name
// check, so both kinds of failure must be ignored for the requests to succeed.
TEST(WinHTTPTransport, SkipSSLValidationAcceptsAnyCertificate) {
  SERVERS_OR_SKIP(c);
  support::ScopedEnv env("SSL_CERT_FILE", c.other_ca);
  TransportOptions options;
  options.SkipSSLValidation = true;
  for (const std::string& base : {c.https, c.other_name}) {
    Result<HTTPResponse> r = NewHTTPTransport(options)->RoundTrip(Req("GET", base + "/echo"));
    ASSERT_TRUE(r) << base << ": " << Text(r);
    EXPECT_EQ(r->StatusCode, 201);
  }
}

// One answer states its size up front, the other only exceeds the cap while it arrives; both must
// end in the same error.
TEST(WinHTTPTransport, AnswerCapByAnnouncedAndReceivedSize) {
  SERVERS_OR_SKIP(c);
  TransportOptions options;
  options.MaxAnswerBytes = 10000;
  for (const char* path : {"/announced-large", "/grows-large"}) {
    Result<HTTPResponse> r = NewHTTPTransport(options)->RoundTrip(Req("GET", c.http + path));
    EXPECT_EQ(Text(r),
              "Get \"" + c.http + path +
                  "\": the answer is larger than 10000 bytes, the most one answer may bring; giving up");
  }
}

TEST(WinHTTPTransport, RedirectsToAnotherOriginOnlyWithoutBodyOrCredentials) {
  SERVERS_OR_SKIP(c);
  const std::string target = "http://localhost:" + c.http.substr(c.http.rfind(':') + 1) + "/echo";
  const size_t before = LogLines(c, "requests.log").size();
  Result<HTTPResponse> r = NewHTTPTransport()->RoundTrip(Req("POST", c.http + "/away", "{}"));
  EXPECT_EQ(Text(r), "Post \"" + c.http + "/away\": the answer redirects to " + target +
                         ", another origin, where this request's body and credentials are not sent");
  // Both names lead to the same log, so a followed redirect would show up as a second line.
  EXPECT_THAT(LogLines(c, "requests.log", before), testing::ElementsAre(HasSubstr("POST /away")));

  // The refusal comes before a connection to the other origin is made.
  const std::string far_port = c.other_name.substr(c.other_name.rfind(':') + 1);
  // A line of connections.log is the port that was reached, so only connections to the far server
  // are counted.
  const auto far_connections = [&] {
    std::vector<std::string> lines = LogLines(c, "connections.log");
    return std::count(lines.begin(), lines.end(), far_port);
  };
  const auto far_before = far_connections();
  r = NewHTTPTransport()->RoundTrip(Req("POST", c.http + "/away-far", "{}"));
  EXPECT_EQ(Text(r), "Post \"" + c.http +
                         "/away-far\": the answer redirects to http://127.0.0.1:" + far_port +
                         "/echo, another origin, where this request's body and credentials are not sent");
  EXPECT_EQ(far_connections(), far_before);

  // A GET with neither body nor credentials may cross origins; a POST is followed within its own
  // origin, with method and body kept.
  r = NewHTTPTransport()->RoundTrip(Req("GET", c.http + "/away"));
  ASSERT_TRUE(r) << Text(r);
  EXPECT_EQ(r->Body, "GET /echo  ");
  r = NewHTTPTransport()->RoundTrip(Req("POST", c.http + "/near", "{}"));
  ASSERT_TRUE(r) << Text(r);
  EXPECT_EQ(r->Body, "POST /echo  {}");

  // With following turned off, the redirect itself is the answer and its Location is left for the
  // caller.
  TransportOptions options;
  options.FollowRedirects = false;
  r = NewHTTPTransport(options)->RoundTrip(Req("GET", c.http + "/away"));
  ASSERT_TRUE(r) << Text(r);
  EXPECT_EQ(r->StatusCode, 307);
  EXPECT_EQ(r->Header.Get("Location"), target);
}

TEST(WinHTTPTransport, SilentServerGivesTheStallError) {
  SERVERS_OR_SKIP(c);
  TransportOptions options;
  // One second keeps the test short; the value also appears in the expected message.
  options.LowSpeedTime = std::chrono::seconds(1);
  Result<HTTPResponse> r = NewHTTPTransport(options)->RoundTrip(Req("GET", c.http + "/silent"));
  EXPECT_EQ(Text(r),
            "Get \"" + c.http +
                "/silent\": the server sent nothing for 1 seconds (less than 1 byte per second); giving up");
}

TEST(WinHTTPTransport, ProxyFromTheEnvironment) {
  SERVERS_OR_SKIP(c);
  // The plain HTTP server acts as the proxy. Names under .invalid never resolve, so an answer can
  // only have come through it.
  support::ScopedEnv env{{"HTTP_PROXY", c.http}, {"NO_PROXY", std::nullopt}, {"no_proxy", std::nullopt}};
  Result<HTTPResponse> r = NewHTTPTransport()->RoundTrip(Req("GET", "http://catalog.example.invalid/via"));
  ASSERT_TRUE(r) << Text(r);
  // The absolute address as the request target (WinHTTP writes the port out).
  EXPECT_THAT(r->Body, testing::AnyOf("proxied http://catalog.example.invalid/via",
                                      "proxied http://catalog.example.invalid:80/via"));
  // The entry covers subdomains, so catalog.example.invalid is now contacted directly and the
  // lookup fails. This object is destroyed before env, which undoes the two settings of NO_PROXY
  // in the right order.
  support::ScopedEnv bypass("NO_PROXY", "example.invalid");
  r = NewHTTPTransport()->RoundTrip(Req("GET", "http://catalog.example.invalid/via"));
  EXPECT_FALSE(r);
}

}  // namespace
