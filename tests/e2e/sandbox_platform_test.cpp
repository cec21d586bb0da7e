// The sandbox's console API, BSS catalog API and token services answered
// directly, as the broker, offering and template repositories will call
// them: the requests and answer fields those repositories rely on, and the
// state the sandbox keeps between calls.

#include "e2e/paths.h"
#include "plugin/helpers/fetch_ahead.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/request.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace rest = sdk::common::rest;
using nlohmann::json;
using support::Sandbox;

// Whether the server answered, whatever the status.
bool Answered(const sdk::common::Result<rest::HTTPResponse>& r) {
  // An error status comes back as an ErrorResponse inside the error, which still proves that the
  // server replied. Other errors, such as a refused connection, give false.
  return r || sdk::common::As<rest::ErrorResponse>(r.error());
}

// Success and error answers brought into one shape. Status stays 0 when no answer came, so a
// comparison with a real HTTP status then fails.
struct Answer {
  int status = 0;
  json body;
};

// The sandbox is shared by the suite, so brokers, templates and deleted offerings outlast the test
// that touched them. The token belongs to one test, because the framework builds a new fixture
// object for each.
class SandboxPlatform : public testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(kBuild); }
  static void TearDownTestSuite() { sandbox_.reset(); }

  // Logs in anew before each test, so a test may blank token_ or expire the sandbox's tokens
  // without harming the next one.
  void SetUp() override {
    rest::Request login = rest::NewRequest("POST", sandbox_->API() + "/uaa/oauth/token");
    login.Set("Authorization", "Basic Y2Y6").Field("grant_type", "password");
    login.Field("username", "admin").Field("password", "sandbox").Field("scope", "");
    Answer a = Send(login);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs on without
    // a token.
    ASSERT_EQ(a.status, 200) << a.body;
    // Kept with its scheme, ready to be sent as the whole Authorization header.
    token_ = "bearer " + a.body["access_token"].get<std::string>();
  }

  // Sends the request exactly as built and adds no token, which is what lets SetUp use it for the
  // login itself.
  static Answer Send(const rest::Request& request) {
    rest::Client client;
    client.HTTPClient = rest::NewHTTPTransport({.SkipSSLValidation = true});
    std::ostringstream out;
    sdk::common::Result<rest::HTTPResponse> r = client.Do(request, out);
    Answer a;
    if (r) {
      a.status = r->StatusCode;
      // Parsing with exceptions off turns an empty or non-JSON body into a discarded value instead
      // of throwing, so a caller that looks only at the status still works.
      a.body = json::parse(r->Body, nullptr, false);
    } else if (auto answer = sdk::common::As<rest::ErrorResponse>(r.error())) {
      // An error status is a normal result here, since many checks expect 400, 401, 404 or 409.
      // The body of such an answer is carried in Message.
      a.status = answer->StatusCode;
      a.body = json::parse(answer->Message, nullptr, false);
    } else {
      // No answer at all fails the test at once, with the transport's own reason; the caller still
      // gets status 0.
      ADD_FAILURE() << sdk::common::ErrorText(r.error());
    }
    return a;
  }

  // A call with the stored token; path relative to the sandbox's address.
  Answer Call(const std::string& method, const std::string& path, const std::string& body = "") const {
    // The path is joined on as it is, so callers must percent-encode it themselves, as in "/b%201"
    // for the broker "b 1".
    rest::Request request = rest::NewRequest(method, sandbox_->API() + path);
    request.Set("Authorization", token_);
    // An empty string means that no body is set, which suits GET and most DELETE calls.
    if (!body.empty()) request.Body(body);
    return Send(request);
  }

  static std::unique_ptr<Sandbox> sandbox_;
  std::string token_;
};
std::unique_ptr<Sandbox> SandboxPlatform::sandbox_;

TEST_F(SandboxPlatform, BrokersLiveInOneListSharedByBothDialects) {
  const std::string bss = "/bss/slf/provisioning/catalog/v2/serviceBrokers";
  const std::string console = "/console/rest/services";
  // Compared as JSON values, so neither spacing nor the order of keys matters, but an additional
  // key would fail.
  EXPECT_EQ(Call("GET", "/bss/info").body, json::parse(R"({"supports": {"service_broker_cli": true}})"));

  // The name holds a space on purpose, so that the later lookups exercise percent-encoding.
  Answer a = Call(
      "POST", bss + "?noBSSProxy=true",
      R"({"name": "b 1", "broker_url": "https://b1.example", "owningOrganization": "org-x", "extra": 7})");
  EXPECT_EQ(a.status, 201);
  EXPECT_EQ(a.body["warnings"].size(), 1u) << a.body;
  // Names are unique: a second broker of the same name is refused with 409, even with the same
  // URL.
  EXPECT_EQ(Call("POST", bss, R"({"name": "b 1", "broker_url": "https://b1.example"})").status, 409);

  a = Call("GET", bss + "/b%201");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body["name"], "b 1");
  EXPECT_EQ(a.body["created_by"]["user_name"], "admin");
  EXPECT_EQ(a.body["created_by"]["user_id"], "uid-admin");
  EXPECT_EQ(a.body["owningOrganization"], "org-x");
  EXPECT_FALSE(a.body["owningOrgId"].get<std::string>().empty());
  // The broker created through the BSS dialect is found through the console one under other field
  // names: created_by.user_id is creatorId here, and owningOrganization is owningOrg.
  a = Call("GET", console + "/getServiceBrokerInfo/b%201?env_id=arkwell:yq:sandbox-east");
  EXPECT_EQ(a.body["broker_exists"], true);
  EXPECT_EQ(a.body["creatorId"], "uid-admin");
  EXPECT_EQ(a.body["owningOrg"], "org-x");

  // Renaming needs allowRename; the console dialect names the broker in originalName.
  EXPECT_EQ(Call("PUT", console + "/updateServiceBroker",
                 R"({"originalName": "b 1", "name": "b/2", "broker_url": "https://b2.example"})")
                .status,
            400);
  // The new name contains a slash, which must be sent as %2F in later paths to stay within one
  // path segment.
  a = Call("PUT", console + "/updateServiceBroker?allowRename=true&syndication=false",
           R"({"originalName": "b 1", "name": "b/2", "broker_url": "https://b2.example"})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body["warnings"].size(), 1u) << a.body;
  // The old name is gone in both dialects, but they say so differently: BSS with status 404, the
  // console with broker_exists false.
  EXPECT_EQ(Call("GET", bss + "/b%201").status, 404);
  EXPECT_EQ(Call("GET", console + "/getServiceBrokerInfo/b%201").body["broker_exists"], false);
  EXPECT_EQ(Call("GET", bss + "/b%2F2").body["broker_url"], "https://b2.example");
  // An update that keeps the name needs no allowRename. Its warnings are an empty array and not a
  // missing field, which would read as null and compare unequal.
  a = Call("PUT", bss + "/b%2F2", R"({"name": "b/2", "broker_url": "https://b3.example"})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body["warnings"], json::array());

  // Deleted through the console and then looked for through BSS: the 404 shows that both work on
  // the same list.
  EXPECT_EQ(Call("PUT", console + "/deleteServiceBroker", R"({"name": "b/2"})").status, 200);
  a = Call("DELETE", bss + "/b%2F2", R"({"name": "b/2"})");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body["statusCode"], 404);
}

TEST_F(SandboxPlatform, OfferingsComeInPagesAndCanBeFilteredAndDeleted) {
  std::vector<std::string> labels;
  // Relative to /console/rest, and already with a query, so that the loop can append env_id with
  // "&".
  std::string next = "/v2/services?inline-relations-depth=1";
  int pages = 0;
  // The limit of ten keeps a next_url that never ends from hanging the test.
  while (!next.empty() && pages < 10) {
    Answer a = Call("GET", "/console/rest" + next + "&env_id=arkwell:yq:sandbox-east");
    ASSERT_EQ(a.status, 200) << a.body;
    for (const json& r : a.body["resources"]) {
      labels.push_back(r["entity"]["label"]);
      EXPECT_FALSE(r["metadata"]["guid"].get<std::string>().empty());
    }
    // The last page has null here, which becomes the empty string that ends the loop.
    next = a.body["next_url"].is_string() ? a.body["next_url"].get<std::string>() : "";
    // The loop adds env_id to each request itself; a next_url that carried it too would send it
    // twice.
    EXPECT_EQ(next.find("env_id"), std::string::npos) << next;
    ++pages;
  }
  EXPECT_EQ(pages, 3);
  // This total holds only while no earlier test has removed an offering from the shared sandbox;
  // the deletion of kms comes last for that reason.
  EXPECT_EQ(labels.size(), 13u);
  EXPECT_EQ(labels.front(), "cloudantNoSQLDB");

  Answer a = Call("GET", "/console/rest/v2/services?inline-relations-depth=1&q=label%3Akms");
  // Fatal, because the next line indexes the first element.
  ASSERT_EQ(a.body["resources"].size(), 1u);
  EXPECT_EQ(a.body["resources"][0]["entity"]["label"], "kms");
  EXPECT_EQ(a.body["next_url"], nullptr);

  EXPECT_EQ(Call("DELETE", "/console/rest/services/deleteServiceOffering/kms").status, 200);
  EXPECT_EQ(Call("DELETE", "/console/rest/services/deleteServiceOffering/kms").status, 404);
  // A filter that matches nothing gives an empty array, not an error.
  EXPECT_EQ(Call("GET", "/console/rest/v2/services?q=label%3Akms").body["resources"], json::array());
}

TEST_F(SandboxPlatform, TemplatesCanBeRegisteredListedAndDeregistered) {
  EXPECT_EQ(
      Call("PUT", "/console/rest/templates/t%201", R"({"templateMetadataUrl": "https://t.example/m.json"})")
          .status,
      200);
  // The body must carry templateMetadataUrl; one without it is refused with 400.
  EXPECT_EQ(Call("PUT", "/console/rest/templates/t2", R"({"url": "x"})").status, 400);
  Answer a = Call("GET", "/console/rest/templates/registry");
  // The registry is one object keyed by template name, so the name appears decoded, with its
  // space.
  EXPECT_EQ(a.body["t 1"], "https://t.example/m.json");
  EXPECT_EQ(a.body["nodejs-starter"], "https://templates.sandbox.example/nodejs/metadata.json");
  EXPECT_EQ(Call("DELETE", "/console/rest/templates/t%201").status, 200);
  a = Call("DELETE", "/console/rest/templates/t%201");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body["statusCode"], 404);
}

TEST_F(SandboxPlatform, EveryServiceChecksItsToken) {
  const std::string uaa = token_;
  token_ = "";
  // One path for each of the three services: BSS, the console and the resource catalog.
  for (const char* path : {"/bss/info", "/console/rest/templates/registry", "/rc/api/v1"}) {
    EXPECT_EQ(Call("GET", path).status, 401) << path;
  }
  token_ = uaa;  // a UAA token is not an IAM token
  EXPECT_EQ(Call("GET", "/rc/api/v1").status, 401);
  // From here on the token saved above is refused even by the service it was issued for. Later
  // tests are unaffected, as SetUp fetches a new one.
  sandbox_->ExpireTokens(false);
  EXPECT_EQ(Call("GET", "/bss/info").status, 401);
  // Without its token the control path does not exist.
  EXPECT_EQ(Call("GET", "/_control/stats").status, 404);
}

// As many connections at once as the plug-in may open, each holding its
// thread of the server between requests (kept alive), are all served at
// once: none waits for another to go idle and be closed, so every client
// sends its two requests on one connection.
TEST_F(SandboxPlatform, ServesAsManyConnectionsAtOnceAsThePluginMayOpen) {
  const int n = plugin::helpers::kMostConnections;
  const Sandbox::Stats before = sandbox_->GetStats();
  // Holds each client after its first answer until all n have theirs, so n connections are open
  // together before any second request is sent.
  std::barrier all_answered(n);
  // Sized before the threads start and written by each only at its own index, so no lock is
  // needed.
  std::vector<std::string> failures(static_cast<size_t>(n));
  std::vector<std::thread> clients;
  for (int i = 0; i < n; ++i) {
    // The index is captured by value because the loop changes it. The rest is captured by
    // reference, which is sound since the threads are joined before those variables go away.
    clients.emplace_back([&, i] {
      // Lives across both rounds, so that the second request can reuse the connection of the
      // first.
      rest::Client client;
      client.HTTPClient = rest::NewHTTPTransport({.SkipSSLValidation = true});
      for (int round = 0; round < 2; ++round) {
        rest::Request request = rest::NewRequest("GET", sandbox_->API() + "/bss/info");
        request.Set("Authorization", token_);
        sdk::common::Result<rest::HTTPResponse> r = client.Do(request);
        // A failure is recorded and the thread goes on to the barrier; leaving early would block
        // the other clients there for good.
        if (!r) failures[static_cast<size_t>(i)] += sdk::common::ErrorText(r.error()) + "\n";
        if (round == 0) all_answered.arrive_and_wait();
      }
    });
  }
  for (std::thread& t : clients) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  const Sandbox::Stats after = sandbox_->GetStats();
  EXPECT_GE(after.Requests - before.Requests, 2 * n);
  // One more when this thread's connection for the stats went idle too long.
  EXPECT_LE(after.Connections - before.Connections, n + 1);
}

// The request log the benchmarks replay: one line per request, in order,
// with the method, the target as sent and every header the client sent.
TEST(SandboxRequestLog, RecordsMethodTargetAndHeadersInOrder) {
  // The process id keeps test processes running side by side from sharing a log.
  const std::string log = testing::TempDir() + "sandbox-request-log-" + std::to_string(::getpid()) + ".txt";
  std::filesystem::remove(log);
  {
    // The inner scope ends the sandbox before the log is read, so nothing is still being written
    // to it.
    Sandbox sandbox(kBuild, {"--request-log", log});
    rest::Client client;
    client.HTTPClient = rest::NewHTTPTransport({.SkipSSLValidation = true});
    std::ostringstream out;
    rest::Request get = rest::NewRequest("GET", sandbox.API() + "/rc/api/v1?q=kind%3Aservice&include=*");
    get.Set("Authorization", "Bearer one");
    // Any status will do, because the log is the subject here and the made-up token need not be
    // accepted.
    ASSERT_TRUE(Answered(client.Do(get, out)));
    rest::Request del = rest::NewRequest("DELETE", sandbox.API() + "/console/rest/templates/x");
    del.Set("X-Extra", "two words");
    ASSERT_TRUE(Answered(client.Do(del, out)));
  }
  std::ifstream in(log);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    // Splits the line at tabs. For "GET\t/x" the first pass finds the tab at 3 and takes "GET";
    // the second starts at 4, finds none and takes the rest, as substr cuts an overlong length.
    // The break must come before the step, where npos + 1 would wrap to 0 and start over.
    for (size_t start = 0, tab;; start = tab + 1) {
      tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
    }
    lines.push_back(fields);
  }
  // Removed before the checks, so that a failed assertion leaves no file behind.
  std::filesystem::remove(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], "GET");
  EXPECT_EQ(lines[0][1], "/rc/api/v1?q=kind%3Aservice&include=*");
  // Searched among all fields, since the client may send other headers and their order is not
  // fixed here.
  EXPECT_NE(std::ranges::find(lines[0], "Authorization: Bearer one"), lines[0].end());
  EXPECT_EQ(lines[1][0], "DELETE");
  EXPECT_EQ(lines[1][1], "/console/rest/templates/x");
  EXPECT_NE(std::ranges::find(lines[1], "X-Extra: two words"), lines[1].end());
}

}  // namespace
