/*
 * Checks how the service clients find their addresses, read error bodies, add the region to
 * requests and decide whether BSS is in use. The fixture's tests run over an in-process recording
 * transport, and clients() builds new clients on each call, so changes to the environment, the
 * context or the stored settings count from the next call on. The probe client and the resource
 * catalog repository are tried against FakeServer instead, reached through its URL.
 */
#include "plugin/api/service_clients.h"

#include "plugin/api/bss_info.h"
#include "plugin/api/endpoints.h"
#include "plugin/api/resource_catalog_repository.h"
#include "plugin/errors/server_error.h"
#include "support/fake_context.h"
#include "support/fake_server.h"
#include "support/recording_transport.h"
#include "support/scoped_colors.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plugin::api {
namespace {

using client::AnswerStatus;
using client::ClientResult;

class ServiceClientsTest : public ::testing::Test {
 protected:
  ServiceClientsTest() {
    // Both services share one address, so a test tells them apart by path: console requests arrive
    // under /rest. Tests about deriving an address must first clear these variables.
    env.Set("CONSOLE_API_ENDPOINT", server.URL())
        .Set("BSS_CATALOG_API_ENDPOINT", server.URL())
        .Set("SERVICE_BROKER_ENDPOINT", std::nullopt);
  }

  // The clients of the in-process service, as one run builds them.
  ServiceClients clients() { return ServiceClients(context, server.Share()); }

  support::ScopedEnv env;
  support::RecordingTransport server{/*strict=*/true};
  support::LoggedInContext context;
};

// Walks up the order of precedence for the console address, each step adding a stronger source:
// derived from the API endpoint, the context's console endpoint, the stored ConsoleApiEndpoint,
// then the environment variable.
TEST_F(ServiceClientsTest, EndpointChoice) {
  support::ScopedEnv clear;
  // Removes the fixture's addresses, which would otherwise win over every weaker source tried
  // below.
  clear.Set("CONSOLE_API_ENDPOINT", std::nullopt).Set("BSS_CATALOG_API_ENDPOINT", std::nullopt);
  context.api_endpoint = "https://api.region1.example.test";

  // The first label of the API host is replaced: api.region1 becomes provision-catalog.region1
  // here and console.region1 on the next line.
  EXPECT_EQ(BSSCatalogEndpoint(context), "https://provision-catalog.region1.example.test");
  EXPECT_EQ(ConsoleEndpoint(context), "https://console.region1.example.test");

  context.console_endpoint = "console.host.example.test/";
  EXPECT_EQ(ConsoleEndpoint(context), "https://console.host.example.test");

  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiEndpoint", "https://stored.example.test"), nullptr);
  EXPECT_EQ(ConsoleEndpoint(context), "https://stored.example.test");

  clear.Set("CONSOLE_API_ENDPOINT", "http://env.example.test/")
      .Set("BSS_CATALOG_API_ENDPOINT", "bss.example.test");
  EXPECT_EQ(ConsoleEndpoint(context), "http://env.example.test");
  EXPECT_EQ(BSSCatalogEndpoint(context), "https://bss.example.test");

  // A stored value of the wrong kind counts as no stored value.
  support::LoggedInContext other;
  // The variables have to go again, or the stored value under test would not be looked at.
  clear.Set("CONSOLE_API_ENDPOINT", std::nullopt).Set("BSS_CATALOG_API_ENDPOINT", std::nullopt);
  ASSERT_EQ(other.PluginConfig().Set("ConsoleApiEndpoint", nlohmann::json::array()), nullptr);
  other.console_endpoint = "https://console.host.example.test";
  EXPECT_EQ(ConsoleEndpoint(other), "https://console.host.example.test");
  // Nothing targeted at all.
  EXPECT_EQ(BSSCatalogEndpoint(other), "https://");
}

TEST_F(ServiceClientsTest, AConsoleAddressDerivedFromAnIPAddressFailsEveryCallUnsent) {
  // Turns colours off so that the message can be compared as plain text.
  support::ScopedColors plain(false);
  support::ScopedEnv clear;
  clear.Set("CONSOLE_API_ENDPOINT", std::nullopt);
  context.api_endpoint = "https://10.0.0.5:8443";
  ClientResult r = clients().Console().Get("/services");
  ASSERT_NE(ErrorOf(r), nullptr);
  EXPECT_EQ(ErrorOf(r)->Error(),
            "The console address https://console.0.0.5:8443 is derived from the API endpoint "
            "https://10.0.0.5:8443, whose host is an IP address, so it names no host. Set the console "
            "address with 'sk catalog console-api'.");
  // The error must come before anything is sent, not from a failed connection.
  EXPECT_TRUE(server.Requests().empty());

  // An address someone gave is used as it is, whatever the API endpoint.
  server.On("GET", "/rest/services", support::Reply(200, "{}"));
  clear.Set("CONSOLE_API_ENDPOINT", server.URL());
  EXPECT_EQ(ErrorOf(clients().Console().Get("/services")), nullptr);
  // Takes the variable away so that the second call can succeed only through the stored address.
  // The API endpoint is still the IP address.
  clear.Set("CONSOLE_API_ENDPOINT", std::nullopt);
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiEndpoint", server.URL()), nullptr);
  EXPECT_EQ(ErrorOf(clients().Console().Get("/services")), nullptr);
  // Counts just the two calls with a given address; the refused one left no trace.
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(ServiceClientsTest, ErrorBodiesOfEachService) {
  struct Case {
    // A pointer to the member function that makes the client, so one loop can serve both services.
    client::Client (ServiceClients::*client)();
    int status;
    std::string body;
    int want_status;
    std::string want_message;
  };
  const auto bss = &ServiceClients::BSSCatalog;
  const auto console = &ServiceClients::Console;
  // BSS takes any body that decodes, so {} gives code 0 and an empty message; only a body that
  // does not decode falls back to the HTTP status and the raw text. The console also needs a
  // statusCode other than 0: {"message":"no code"} with HTTP 500 gives 500 and the whole body as
  // the message, where BSS would give code 0 and just the message text.
  const Case cases[] = {
      {bss, 409, R"({"statusCode":409,"message":"broker exists"})", 409, "broker exists"},
      {bss, 400, R"({"StatusCode":422,"Message":"bad"})", 422, "bad"},  // keys match without regard to case
      {bss, 500, "{}", 0, ""},
      {bss, 500, R"({"message":"only a message"})", 0, "only a message"},
      {bss, 502, "<html>bad gateway</html>", 502, "<html>bad gateway</html>"},
      {bss, 500, R"({"statusCode":"x"})", 500, R"({"statusCode":"x"})"},
      {console, 400, R"({"statusCode":404,"message":"no such service"})", 404, "no such service"},
      {console, 500, R"({"statusCode":0,"message":"zero"})", 500, R"({"statusCode":0,"message":"zero"})"},
      {console, 500, R"({"message":"no code"})", 500, R"({"message":"no code"})"},
      {console, 503, "not json", 503, "not json"},
      // A message of the wrong kind does not hide the status code.
      {console, 400, R"({"statusCode":409,"message":7})", 409, ""},
  };
  for (const Case& c : cases) {
    const bool isBSS = c.client == bss;
    server.On("GET", isBSS ? "/v2/brokers" : "/rest/v2/brokers", support::Reply(c.status, c.body));
    ServiceClients all = clients();
    ClientResult r = (all.*c.client)().Get("/v2/brokers");
    auto err = sdk::common::As<errors::ServerError>(ErrorOf(r));
    ASSERT_NE(err, nullptr) << c.body;
    EXPECT_EQ(err->StatusCode, c.want_status) << c.body;
    EXPECT_EQ(err->Message, c.want_message) << c.body;
    // The result keeps the HTTP status beside the error's own code: for the second row this is 400
    // while the error says 422.
    EXPECT_EQ(AnswerStatus(r), c.status) << c.body;
  }
}

TEST_F(ServiceClientsTest, ConsoleRequestsCarryTheRegionOnEveryPage) {
  // Only the first page has a next_url, so the paging ends after the second. Without the check on
  // page=2 the first page would be served again and again.
  server.On("GET", "/rest/services", [](const support::RecordedRequest& r) {
    if (r.Query.find("page=2") != std::string::npos) return support::Reply(200, R"({"resources":["b"]})");
    return support::Reply(200, R"({"resources":["a"],"next_url":"/services?page=2"})");
  });
  context.region.ID = "us-south";
  std::vector<std::string> seen;
  // The first callback decodes one resource and reports success with a null error; the second
  // collects it and returns true to go on.
  ClientResult r = clients().Console().GetPaginated<std::string>(
      "/services",
      [](const nlohmann::json& v, std::string& out) {
        out = v.get<std::string>();
        return sdk::common::Error();
      },
      [&seen](const std::string& s) {
        seen.push_back(s);
        return true;
      });
  ASSERT_EQ(ErrorOf(r), nullptr);
  EXPECT_THAT(seen, ::testing::ElementsAre("a", "b"));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Query, "env_id=us-south");
  // The server's next_url holds no env_id, so the client must add the region again for the second
  // page.
  EXPECT_EQ(requests[1].Query, "env_id=us-south&page=2");

  // With no region targeted, the parameter is left out, not sent empty.
  context.region.ID = "";
  EXPECT_TRUE(clients().Console().Get("/services"));
  EXPECT_EQ(server.LastRequest().Query, "");
}

TEST_F(ServiceClientsTest, IsBSSEnabled) {
  struct Case {
    std::optional<std::string> choice;
    std::vector<support::ScriptedResponse> info;
    bool want;
    size_t requests;
  };
  // BSS and VEX win even over an /info that says the opposite, with no request made. An answer
  // without supports means false and is not asked for again, while a server error or a body that
  // is not JSON earns one more try. The row with two failures holds a third, positive answer that
  // must stay unread. Each row needs at least one answer, as the labels below read info[0].
  const Case cases[] = {
      {"BSS", {support::Reply(200, R"({"supports":{"service_broker_cli":false}})")}, true, 0},
      {"VEX", {support::Reply(200, R"({"supports":{"service_broker_cli":true}})")}, false, 0},
      {"bss", {support::Reply(200, R"({"supports":{"service_broker_cli":true}})")}, true, 1},
      {std::nullopt, {support::Reply(200, R"({"supports":{"service_broker_cli":false}})")}, false, 1},
      {std::nullopt, {support::Reply(200, R"({"version":"2"})")}, false, 1},
      {std::nullopt,
       {support::Reply(500, "down"), support::Reply(200, R"({"supports":{"service_broker_cli":true}})")},
       true,
       2},
      {std::nullopt,
       {support::Reply(500, "down"), support::Reply(503, "still down"),
        support::Reply(200, R"({"supports":{"service_broker_cli":true}})")},
       false,
       2},
      {std::nullopt,
       {support::Reply(200, "not json"), support::Reply(200, R"({"supports":{"service_broker_cli":true}})")},
       true,
       2},
  };
  for (const Case& c : cases) {
    support::ScopedEnv choice;
    choice.Set("SERVICE_BROKER_ENDPOINT", c.choice);
    server.ClearRequests();
    // Rows that ask nothing leave their answers unused, so the next pass has to set a whole new
    // sequence.
    server.OnSequence("GET", "/info", c.info);
    ServiceClients all = clients();
    EXPECT_EQ(isBSSEnabled(all), c.want) << c.choice.value_or("(unset)") << " " << c.info[0].Body;
    EXPECT_EQ(server.Requests().size(), c.requests) << c.choice.value_or("(unset)") << " " << c.info[0].Body;
  }
}

TEST_F(ServiceClientsTest, AfterAFailedRefreshTheNextUnauthorizedAnswerAsksAgain) {
  // isBSSEnabled asks twice through one client: each 401 goes to the token
  // service, the failure of the first refresh is not kept.
  server.On("GET", "/info", support::Reply(401, ""));
  // Kept in a variable so that both requests, and both refreshes, come from the same set of
  // clients.
  ServiceClients all = clients();
  // Two 401 answers count as two failures, which leaves the console as the choice.
  EXPECT_FALSE(isBSSEnabled(all));
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(context.uaa_refreshes, 2);
}

// The probe client builds its own transport: it is tried on loopback.
TEST_F(ServiceClientsTest, ProbeClientSendsTheCatalogHeadersWithoutMapping) {
  support::FakeServer console{support::FakeServer::StrictOptions()};
  console.On("GET", "/", support::Reply(404, "nothing here"));
  sdk::common::Result<sdk::common::rest::HTTPResponse> r =
      NewConsoleProbeClient(false, context).Do(sdk::common::rest::NewRequest("GET", console.URL()));
  ASSERT_NE(ErrorOf(r), nullptr);
  // The message holds the raw status and body, unlike the errors that the service clients build
  // from a decoded body.
  EXPECT_EQ(ErrorOf(r)->Error(), "Error response from server. Status code: 404; message: nothing here");
  EXPECT_EQ(context.uaa_refreshes, 0);
  support::RecordedRequest sent = console.LastRequest();
  EXPECT_EQ(sent.Header("Authorization"), "bearer old-token");
  EXPECT_EQ(sent.Header("User-Agent"), "offerkeep CLI plugin v 0.2.8 /linux");
  // Only the presence of the language header is checked, not its value.
  EXPECT_FALSE(sent.HeaderValues("Accept-Language").empty());
}

// The resource catalog is not among ServiceClients: its repository, made once
// for a run, derives its address once too.
TEST(ResourceCatalogRepository, TheEndpointIsReadOnceForTheRepositoryAndItsForks) {
  support::FakeServer catalog;
  support::FakeServer elsewhere;
  // Both servers answer the same path with different IDs, so the ID shows which address was used.
  catalog.On("GET", "/api/v1/e1", support::Reply(200, R"({"id": "e1"})"));
  elsewhere.On("GET", "/api/v1/e1", support::Reply(200, R"({"id": "elsewhere"})"));
  support::ScopedEnv env("RESOURCE_CATALOG_ENDPOINT", catalog.URL());
  support::PublicCloudContext context;
  auto repo = NewResourceCatalogRepository(context);
  ASSERT_TRUE(repo->Get("e1", false));

  // Changed after the repository was made and used but before the fork: a fork that read the
  // environment for itself would go to the other server.
  env.Set("RESOURCE_CATALOG_ENDPOINT", elsewhere.URL());
  auto fork = repo->Fork();
  ASSERT_NE(fork, nullptr);
  for (ResourceCatalogRepository* r : {repo.get(), fork.get()}) {
    auto entry = r->Get("e1", false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ID, "e1");
  }
  // One request before the change and one each from the repository and its fork make three.
  EXPECT_EQ(catalog.Requests().size(), 3u);
  EXPECT_TRUE(elsewhere.Requests().empty());
}

}  // namespace
}  // namespace plugin::api
