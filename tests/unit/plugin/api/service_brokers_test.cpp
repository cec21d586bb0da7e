/*
 * Runs the two service broker back ends against a recording transport and checks the requests they
 * send and how they turn answers into models, warnings and errors. The fixture makes either
 * implementation through backEnd(isBSS), so most tests are tables of cases that run through one
 * loop. A case typically scripts an answer by method and path, makes the call, then compares the
 * result or the recorded requests. The last tests let chooseServiceBrokers pick the back end, from
 * SERVICE_BROKER_ENDPOINT or from what /info answers.
 */
#include "plugin/api/service_brokers.h"

#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "sdk/common/json/host_json.h"
#include "support/fake_context.h"
#include "support/recording_transport.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace plugin::api {
namespace {

using sdk::common::Error;
using sdk::common::json::RawObject;
using support::Reply;
using ::testing::ElementsAre;

// A text that does not parse is recorded as a failure without stopping the test: the caller gets
// an empty object and goes on, so later mismatches in the same test may only follow from this one.
RawObject object(std::string_view text) {
  sdk::common::Result<RawObject> o = RawObject::Parse(text);
  EXPECT_TRUE(o) << text;
  return o.value_or(RawObject());
}

// Holds what every test shares: the environment, the recording server and a logged-in context. The
// clients are not kept here but built on demand, so a test can change the context or the
// environment first.
class ServiceBrokersTest : public ::testing::Test {
 protected:
  ServiceBrokersTest() {
    // Both services get the same base address, so only the path tells which back end a request was
    // meant for. SERVICE_BROKER_ENDPOINT is cleared so that a value from the machine running the
    // tests cannot steer the choice.
    env.Set("CONSOLE_API_ENDPOINT", server.URL())
        .Set("BSS_CATALOG_API_ENDPOINT", server.URL())
        .Set("SERVICE_BROKER_ENDPOINT", std::nullopt);
    // The console requests are expected to carry this region as env_id=r1; the BSS requests are
    // expected to carry no region.
    context.region.ID = "r1";
  }

  ServiceClients clients() { return ServiceClients(context, server.Share()); }
  // The ServiceClients is a temporary that ends with this statement, so the returned brokers have
  // to work without it. The same holds for console().
  std::unique_ptr<ServiceBrokers> bss() { return newBSSServiceBrokers(clients().BSSCatalog()); }
  std::unique_ptr<ServiceBrokers> console() { return newConsoleServiceBrokers(clients().Console()); }
  std::unique_ptr<ServiceBrokers> backEnd(bool isBSS) { return isBSS ? bss() : console(); }

  // Members are destroyed in reverse order, so the environment settings outlast the server and the
  // context.
  support::ScopedEnv env;
  support::RecordingTransport server;
  support::LoggedInContext context;
};

// No answers are scripted here. The results are thrown away and only what was sent is compared.
TEST_F(ServiceBrokersTest, RequestsOfBothBackEnds) {
  // The name has a space and a slash, which must be escaped in a path but stay as they are in a
  // body. The nested list with a null shows that parameters unknown to the client pass through.
  const std::string params = R"({"name":"b 1/x","broker_url":"https://b","extra":{"k":[1,null]}})";
  struct Case {
    std::string name;
    bool isBSS;
    std::function<void(ServiceBrokers&)> call;
    std::string method, path, query, body;  // body empty: none
  };
  // BSS puts the broker's name in the path, while the console does so only for find and sends it
  // in the body for update and delete. In a path, "b 1/x" becomes b%201%2Fx: a bare slash would
  // split the name into two segments. Query keys are expected in alphabetical order, so env_id
  // stands between allowRename and syndication.
  const Case cases[] = {
      {"bss find", true, [](ServiceBrokers& r) { (void)r.FindByName("b 1/x"); }, "GET",
       "/slf/provisioning/catalog/v2/serviceBrokers/b%201%2Fx", "", ""},
      {"bss create", true, [&](ServiceBrokers& r) { (void)r.Create(object(params), false); }, "POST",
       "/slf/provisioning/catalog/v2/serviceBrokers", "", params},
      {"bss create no billing", true, [&](ServiceBrokers& r) { (void)r.Create(object(params), true); },
       "POST", "/slf/provisioning/catalog/v2/serviceBrokers", "noBSSProxy=true", params},
      {"bss update", true, [&](ServiceBrokers& r) { (void)r.Update("old/n", object(params), false, false); },
       "PUT", "/slf/provisioning/catalog/v2/serviceBrokers/old%2Fn", "", params},
      {"bss update both flags", true,
       [&](ServiceBrokers& r) { (void)r.Update("old", object(params), true, true); }, "PUT",
       "/slf/provisioning/catalog/v2/serviceBrokers/old", "allowRename=true&syndication=false", params},
      {"bss delete", true, [](ServiceBrokers& r) { (void)r.DeleteByName("b 1/x"); }, "DELETE",
       "/slf/provisioning/catalog/v2/serviceBrokers/b%201%2Fx", "", R"({"name":"b 1/x"})"},
      {"console find", false, [](ServiceBrokers& r) { (void)r.FindByName("b 1/x"); }, "GET",
       "/rest/services/getServiceBrokerInfo/b%201%2Fx", "env_id=r1", ""},
      {"console create no billing", false, [&](ServiceBrokers& r) { (void)r.Create(object(params), true); },
       "POST", "/rest/services/newServiceBroker", "env_id=r1&noBSSProxy=true", params},
      {"console update", false,
       [&](ServiceBrokers& r) { (void)r.Update("old/n", object(params), false, false); }, "PUT",
       "/rest/services/updateServiceBroker", "env_id=r1",
       R"({"name":"b 1/x","broker_url":"https://b","extra":{"k":[1,null]},"originalName":"old/n"})"},
      // The user's originalName gives way to the present name.
      {"console update both flags", false,
       [](ServiceBrokers& r) {
         (void)r.Update("old", object(R"({"originalName":"mine","name":"n"})"), true, true);
       },
       "PUT", "/rest/services/updateServiceBroker", "allowRename=true&env_id=r1&syndication=false",
       R"({"originalName":"old","name":"n"})"},
      {"console delete", false, [](ServiceBrokers& r) { (void)r.DeleteByName("b 1/x"); }, "PUT",
       "/rest/services/deleteServiceBroker", "env_id=r1", R"({"name":"b 1/x"})"},
  };
  for (const Case& c : cases) {
    // Forgets the requests of the case before, so that the count of one below is about this case
    // alone.
    server.ClearRequests();
    // The temporary back end lives until the end of the full statement, so the reference handed to
    // the call stays valid throughout.
    c.call(*backEnd(c.isBSS));
    std::vector<support::RecordedRequest> sent = server.Requests();
    // Has to be an ASSERT: the lines below index sent[0], which does not exist if nothing was
    // sent.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].Method, c.method) << c.name;
    EXPECT_EQ(sent[0].RawPath, c.path) << c.name;
    EXPECT_EQ(sent[0].Query, c.query) << c.name;
    EXPECT_EQ(sent[0].Header("Authorization"), "bearer old-token") << c.name;
    // An empty expectation is handled apart because an empty text is not JSON and parsing it would
    // throw.
    if (c.body.empty()) {
      EXPECT_EQ(sent[0].Body, "") << c.name;
    } else {
      // Parsed values are compared, so key order and spacing do not count here. The tests that
      // follow compare the bytes.
      EXPECT_EQ(nlohmann::json::parse(sent[0].Body), nlohmann::json::parse(c.body)) << c.name << sent[0].Body;
      EXPECT_EQ(sent[0].Header("Content-Type"), "application/json") << c.name;
    }
  }
}

TEST_F(ServiceBrokersTest, TheNameBodyIsWrittenAsTheParametersAre) {
  // Marks that JSON writers escape in different ways: HTML characters, a
  // control character, a backspace, U+2028, a byte that is no UTF-8, a quote.
  // The bodies are written as the JSON bodies of every other request.
  const std::string name = "a<&>\x01\b\xe2\x80\xa8\xff\"\\";
  const std::string body = "{\"name\":\"a\\u003c\\u0026\\u003e\\u0001\\u0008\\u2028\\ufffd\\\"\\\\\"}";
  // The opening {"name": is 8 characters long, so substr(8) leaves the quoted value and the
  // closing brace. This ties the literal above to QuoteString.
  EXPECT_EQ(body.substr(8), sdk::common::json::QuoteString(name) + "}");
  for (bool isBSS : {true, false}) {
    server.ClearRequests();
    (void)backEnd(isBSS)->DeleteByName(name);
    std::vector<support::RecordedRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 1u) << isBSS;
    // Compared as text, since parsing would make different escapes of the same name look equal.
    EXPECT_EQ(sent[0].Body, body) << isBSS;
  }
  // The console's update writes the same name the same way.
  server.ClearRequests();
  (void)console()->Update(name, object("{}"), false, false);
  ASSERT_EQ(server.Requests().size(), 1u);
  // substr(7) starts at the colon after "name", so the expected body is the same value under the
  // key originalName. The parameters were an empty object, so no other key may appear.
  EXPECT_EQ(server.Requests()[0].Body, "{\"originalName\"" + body.substr(7));
}

// Guards against decoding the parameters and writing them out again, which would change the values
// chosen here.
TEST_F(ServiceBrokersTest, ParametersAreSentAsWritten) {
  // The 30-digit integer does not fit in 64 bits, i is the smallest signed 64-bit value, f has
  // more digits than a double keeps, and 1e400 is beyond a double's range. The text mixes a raw
  // UTF-8 letter with an escaped U+2028, so neither form may be turned into the other.
  const std::string params =
      "{\"name\":\"b\",\"big\":123456789012345678901234567890,\"i\":-9223372036854775808,"
      "\"f\":3.14159265358979323846264338327950288,\"e\":1e400,\"t\":\"caf\xC3\xA9 \\u2028\",\"n\":null}";
  // A success is scripted because the call itself must succeed before its body is looked at.
  server.On("POST", "/rest/services/newServiceBroker", Reply(201, "{}"));
  ASSERT_TRUE(console()->Create(object(params), false));
  EXPECT_EQ(server.LastRequest().Body, params);
}

// The two services name the same facts differently; both must end up in the same three-part model.
TEST_F(ServiceBrokersTest, FindByNameConvertsEachDialect) {
  struct Case {
    std::string name;
    bool isBSS;
    std::string answer;
    models::ServiceBroker want;
  };
  // For BSS, a user name and its ID join as ops(7), and the client ID counts only when the user
  // name is empty, as with svc. An owningOrgId without owningOrganization gives an empty
  // organization, not "(o-1)". The console's creatorId and owningOrg are taken as they are. Keys
  // such as other and more are ignored, and absent ones leave empty strings.
  const Case cases[] = {
      {"bss user and org",
       true,
       R"({"name":"b","created_by":{"user_name":"ops","user_id":"7","client_id":"c"},)"
       R"("owningOrganization":"acme","owningOrgId":"o-1","other":1})",
       {"b", "ops(7)", "acme(o-1)"}},
      {"bss client, no org",
       true,
       R"({"name":"b","created_by":{"user_name":"","client_id":"svc"},"owningOrgId":"o-1"})",
       {"b", "svc", ""}},
      {"bss nothing", true, R"({"name":"b"})", {"b", "", ""}},
      {"console",
       false,
       R"({"name":"b","creatorId":"u-1","owningOrg":"acme","broker_exists":true,"more":"x"})",
       {"b", "u-1", "acme"}},
      {"console no org", false, R"({"name":"b","creatorId":"u-1","broker_exists":true})", {"b", "u-1", ""}},
  };
  for (const Case& c : cases) {
    // Several cases share a path, so each pass scripts it anew and relies on the latest answer
    // being the one served.
    server.On(
        "GET",
        c.isBSS ? "/slf/provisioning/catalog/v2/serviceBrokers/b" : "/rest/services/getServiceBrokerInfo/b",
        Reply(200, c.answer));
    sdk::common::Result<models::ServiceBroker> got = backEnd(c.isBSS)->FindByName("b");
    // The text after << is evaluated only when the check fails, so error() is not dereferenced on
    // a success.
    ASSERT_TRUE(got) << c.name << ": " << got.error()->Error();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// Tells a missing broker from any other failure, by message and by error type, for find and delete
// on both back ends.
TEST_F(ServiceBrokersTest, NotFoundRules) {
  struct Case {
    std::string name;
    bool isBSS;
    bool find;  // else delete
    support::ScriptedResponse answer;
    std::string error;  // "" for none
    bool notFound;
  };
  const std::string notFound = "Service broker 'my b' was not found.";
  const std::string serverError = "Error response from server.\nStatus code: 500\nDescription: down.";
  // A 404 means not found everywhere, whatever its body. The console's find has a second rule: a
  // 200 counts as found only if broker_exists is true, so both false and a missing key give the
  // not found error. An empty 200 body fails a find, which needs a broker to return, while a
  // delete accepts an empty 204.
  const Case cases[] = {
      {"bss find 404 with an error body", true, true, Reply(404, R"({"statusCode":404,"message":"gone"})"),
       notFound, true},
      {"bss find server error", true, true, Reply(500, R"({"statusCode":500,"message":"down"})"), serverError,
       false},
      {"console find 404", false, true, Reply(404, ""), notFound, true},
      {"console find broker_exists false", false, true,
       Reply(200, R"({"name":"my b","broker_exists":false})"), notFound, true},
      {"console find without broker_exists", false, true, Reply(200, R"({"name":"my b"})"), notFound, true},
      // Any other failure is shown as it is.
      {"console find server error", false, true, Reply(500, R"({"statusCode":500,"message":"down"})"),
       serverError, false},
      {"console find expired login", false, true, Reply(401, ""),
       "Login expired. Use 'sk login' to relogin and try again.\n", false},
      {"console find empty answer", false, true, Reply(200, ""), "empty response body", false},
      {"console find bad field", false, true, Reply(200, R"({"broker_exists":true,"name":5})"),
       "cannot decode number 5 into field ConsoleServiceBroker.name of type string", false},
      {"bss delete 404", true, false, Reply(404, R"({"statusCode":404,"message":"gone"})"), notFound, true},
      {"bss delete server error", true, false, Reply(500, R"({"statusCode":500,"message":"down"})"),
       serverError, false},
      {"bss delete ok", true, false, Reply(204, ""), "", false},
      {"console delete 404", false, false, Reply(404, R"({"statusCode":404,"message":"gone"})"), notFound,
       true},
      {"console delete server error", false, false, Reply(500, R"({"statusCode":500,"message":"down"})"),
       serverError, false},
      {"console delete ok", false, false, Reply(200, "{}"), "", false},
  };
  for (const Case& c : cases) {
    // The path is scripted with its plain space, unlike the escaped RawPath compared in the
    // request table. The console's delete path holds no name, as the name travels in the body.
    std::string path = c.isBSS ? "/slf/provisioning/catalog/v2/serviceBrokers/my b"
                               : (c.find ? "/rest/services/getServiceBrokerInfo/my b"
                                         : "/rest/services/deleteServiceBroker");
    server.On(c.find ? "GET" : (c.isBSS ? "DELETE" : "PUT"), path, c.answer);
    // Stays null when the call succeeds, which the table writes as an empty error text.
    Error err;
    if (c.find) {
      sdk::common::Result<models::ServiceBroker> got = backEnd(c.isBSS)->FindByName("my b");
      if (!got) err = got.error();
    } else {
      err = backEnd(c.isBSS)->DeleteByName("my b");
    }
    EXPECT_EQ(sdk::common::ErrorText(err), c.error) << c.name;
    // The type is checked beside the text because callers can tell a missing broker from other
    // failures only by ModelNotFoundError, not by the wording.
    EXPECT_EQ(sdk::common::As<errors::ModelNotFoundError>(err) != nullptr, c.notFound) << c.name;
  }
}

// Create and Update share one rule for reading warnings, so each answer is tried on both
// operations of both back ends: 7 cases, 2 back ends and 2 operations make 28 calls.
TEST_F(ServiceBrokersTest, CreateAndUpdateGiveTheWarnings) {
  struct Case {
    std::string name;
    support::ScriptedResponse answer;
    std::vector<std::string> warnings;
    std::string error;
  };
  // Warnings keep the server's order, and "first %s" must come back untouched, not used as a
  // format. Null, a missing key and an empty success body all give an empty list. A value of the
  // wrong kind is an error even though the status was 200.
  const Case cases[] = {
      {"in order",
       Reply(200, R"({"warnings":["second is 2","first %s"],"x":1})"),
       {"second is 2", "first %s"},
       ""},
      {"null", Reply(201, R"({"warnings":null})"), {}, ""},
      {"missing", Reply(200, "{}"), {}, ""},
      // The change was made: an empty answer has no warnings.
      {"empty success body", Reply(200, ""), {}, ""},
      {"no content", Reply(204, ""), {}, ""},
      {"empty error body",
       Reply(500, ""),
       {},
       "Error response from server.\nStatus code: 500\nDescription: ."},
      {"wrong kind",
       Reply(200, R"({"warnings":"w"})"),
       {},
       "cannot decode JSON string into field WarningResponse.warnings of type []string"},
  };
  for (bool isBSS : {true, false}) {
    for (const Case& c : cases) {
      // Both the POST and the PUT are scripted before the inner loop, so create and update meet
      // the same answer.
      server.On("POST",
                isBSS ? "/slf/provisioning/catalog/v2/serviceBrokers" : "/rest/services/newServiceBroker",
                c.answer);
      server.On(
          "PUT",
          isBSS ? "/slf/provisioning/catalog/v2/serviceBrokers/b" : "/rest/services/updateServiceBroker",
          c.answer);
      for (bool create : {true, false}) {
        sdk::common::Result<std::vector<std::string>> got =
            create ? backEnd(isBSS)->Create(object(R"({"name":"b"})"), false)
                   : backEnd(isBSS)->Update("b", object(R"({"name":"b"})"), false, false);
        // Names back end and operation as well, since the case name alone would fit four different
        // calls.
        std::string label = c.name + (isBSS ? " bss" : " console") + (create ? " create" : " update");
        if (c.error.empty()) {
          ASSERT_TRUE(got) << label << ": " << got.error()->Error();
          EXPECT_EQ(*got, c.warnings) << label;
        } else {
          ASSERT_FALSE(got) << label;
          EXPECT_EQ(got.error()->Error(), c.error) << label;
        }
      }
    }
  }
}

// The first answer has the same code in status and body. The second has HTTP status 400 but
// statusCode 422, and the error must carry 422: the body's code wins over the HTTP status.
TEST_F(ServiceBrokersTest, ServerErrorsOfEachDialect) {
  server.On("POST", "/slf/provisioning/catalog/v2/serviceBrokers",
            Reply(409, R"({"statusCode":409,"message":"broker exists"})"));
  server.On("POST", "/rest/services/newServiceBroker",
            Reply(400, R"({"statusCode":422,"message":"bad url"})"));
  for (bool isBSS : {true, false}) {
    sdk::common::Result<std::vector<std::string>> got = backEnd(isBSS)->Create(object("{}"), false);
    ASSERT_FALSE(got);
    auto err = sdk::common::As<errors::ServerError>(got.error());
    // Stops here if the error is of another type, since err is dereferenced below.
    ASSERT_NE(err, nullptr) << got.error()->Error();
    EXPECT_EQ(err->StatusCode, isBSS ? 409 : 422);
    EXPECT_EQ(err->Message, isBSS ? "broker exists" : "bad url");
  }
}

TEST_F(ServiceBrokersTest, NewServiceBrokersPicksTheBackEndOnce) {
  // The two paths answer the same lookup with different names, so the name that comes back tells
  // which back end was picked.
  server.On("GET", "/slf/provisioning/catalog/v2/serviceBrokers/b", Reply(200, R"({"name":"bss"})"));
  server.On("GET", "/rest/services/getServiceBrokerInfo/b",
            Reply(200, R"({"name":"console","broker_exists":true})"));
  struct Case {
    std::optional<std::string> choice;
    std::vector<support::ScriptedResponse> info;
    std::string want;
    std::vector<std::string> paths;
  };
  // Only the exact values BSS and VEX decide without a request. Lower-case bss is treated like no
  // choice, so /info is asked. A failed /info is asked once more, and after two failures the
  // console is used.
  const Case cases[] = {
      {"BSS", {}, "bss", {"/slf/provisioning/catalog/v2/serviceBrokers/b"}},
      {"VEX", {}, "console", {"/rest/services/getServiceBrokerInfo/b"}},
      {"bss",
       {Reply(200, R"({"supports":{"service_broker_cli":true}})")},
       "bss",
       {"/info", "/slf/provisioning/catalog/v2/serviceBrokers/b"}},
      {std::nullopt,
       {Reply(500, "down"), Reply(200, R"({"supports":{"service_broker_cli":true}})")},
       "bss",
       {"/info", "/info", "/slf/provisioning/catalog/v2/serviceBrokers/b"}},
      {std::nullopt,
       {Reply(500, "down"), Reply(500, "down")},
       "console",
       {"/info", "/info", "/rest/services/getServiceBrokerInfo/b"}},
  };
  for (const Case& c : cases) {
    support::ScopedEnv choice;
    choice.Set("SERVICE_BROKER_ENDPOINT", c.choice);
    // Rows that must not ask /info have no answers to script; a request to it would still show up
    // in the list of paths.
    if (!c.info.empty()) server.OnSequence("GET", "/info", c.info);
    server.ClearRequests();
    ServiceClients all = clients();
    std::unique_ptr<ServiceBrokers> brokers = chooseServiceBrokers(all);
    sdk::common::Result<models::ServiceBroker> got = brokers->FindByName("b");
    ASSERT_TRUE(got) << c.choice.value_or("(unset)");
    EXPECT_EQ(got->Name, c.want) << c.choice.value_or("(unset)");
    std::vector<std::string> paths;
    for (const support::RecordedRequest& r : server.Requests()) paths.push_back(r.Path);
    // The whole list is compared, in order: /info comes before the lookup, and the lookup itself
    // does not ask it again.
    EXPECT_EQ(paths, c.paths) << c.choice.value_or("(unset)");
  }
}

// The clients share what they derive from the context, but not the token:
// one renewed while the back end is chosen goes with the brokers' requests.
TEST_F(ServiceBrokersTest, ATokenRenewedWhileChoosingIsTheBrokersToken) {
  context.refresh_uaa = [] { return sdk::common::Result<std::string>("bearer new-token"); };
  // The 401 makes the client renew the token, and the second answer then lets the choice fall on
  // BSS.
  server.OnSequence("GET", "/info",
                    {Reply(401, ""), Reply(200, R"({"supports":{"service_broker_cli":true}})")});
  server.On("GET", "/slf/provisioning/catalog/v2/serviceBrokers/b", Reply(200, R"({"name":"b"})"));

  ServiceClients all = clients();
  ASSERT_TRUE(chooseServiceBrokers(all)->FindByName("b"));

  std::vector<std::string> sent;
  // Path and token are joined into one string, so a single comparison covers the order of the
  // requests and the token each one carried.
  for (const support::RecordedRequest& r : server.Requests())
    sent.push_back(r.Path + " " + r.Header("Authorization"));
  EXPECT_THAT(sent, ElementsAre("/info bearer old-token", "/info bearer new-token",
                                "/slf/provisioning/catalog/v2/serviceBrokers/b bearer new-token"));
  // One renewal serves the whole run. A second would mean that the brokers had started again from
  // the old token.
  EXPECT_EQ(context.uaa_refreshes, 1);
}

}  // namespace
}  // namespace plugin::api
