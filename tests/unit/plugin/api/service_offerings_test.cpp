/*
 * These tests run the service offerings repository against an in-process transport that plays
 * scripted answers and records what it was sent. The fixture sets the console endpoint and the
 * region, and repository() builds a new repository over a console client that reaches that
 * transport. A test first scripts a route with server.On, then calls the repository, then checks
 * both the returned value or error and the recorded requests. JSON helpers build the catalog
 * pages, so the paging, conversion and error mapping are tested on real response text.
 */
#include "plugin/api/service_offerings.h"

#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "support/fake_context.h"
#include "support/recording_transport.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plugin::api {
namespace {

using support::RecordedRequest;
using support::Reply;

// One /v2/services element with every field but the long description.
std::string resource(const std::string& n) {
  // The text of n is spliced in unescaped, and also completes the day of created_at, so it has to
  // be a single digit from 1 to 9. With "2" the element has guid g2, label svc-2 and created_at
  // 2016-01-02T10:00:00Z.
  return R"({"metadata": {"guid": "g)" + n + R"(", "url": "/v2/services/g)" + n +
         R"(", "created_at": "2016-01-0)" + n + R"(T10:00:00Z", "updated_at": null},
            "entity": {"label": "svc-)" +
         n + R"(", "provider": "core", "active": true, "tags": []}})";
}

// An empty next is written as JSON null, which marks the last page; otherwise it becomes a quoted
// string. total_results stays 6 however many elements are passed, so a page of two with a null
// next_url also shows that paging ends on next_url and not on the total.
std::string page(const std::vector<std::string>& elements, const std::string& next) {
  std::string body = R"({"total_results": 6, "next_url": )" + (next.empty() ? "null" : "\"" + next + "\"") +
                     R"(, "resources": [)";
  for (size_t i = 0; i < elements.size(); ++i) body += (i ? "," : "") + elements[i];
  return body + "]}";
}

std::vector<std::string> labels(const std::vector<models::ServiceOffering>& offerings) {
  std::vector<std::string> out;
  for (const models::ServiceOffering& o : offerings) out.push_back(o.Label);
  return out;
}

// Gives a null error for a successful result, so values of different result types can be checked
// in one loop. The error is returned by value and stays usable after a temporary result is gone.
template <typename T>
sdk::common::Error errorOf(const sdk::common::Result<T>& result) {
  return result ? nullptr : result.error();
}

class ServiceOfferingsTest : public ::testing::Test {
 protected:
  ServiceOfferingsTest() {
    env.Set("CONSOLE_API_ENDPOINT", server.URL());
    // This ID is what every expected query carries as env_id=us-south.
    context.region.ID = "us-south";
  }

  // The repository over a console client of the in-process service.
  std::unique_ptr<ServiceOfferings> repository() {
    // The ServiceClients object is a temporary that ends with this statement, so the returned
    // repository must not depend on it afterwards.
    return newServiceOfferings(ServiceClients(context, server.Share()).Console());
  }

  support::ScopedEnv env;
  support::RecordingTransport server;
  support::LoggedInContext context;
};

TEST_F(ServiceOfferingsTest, ListWalksEveryPageInOrderWithTheRegionOnEachRequest) {
  // The first request has no page parameter and falls through to the last return. Each next_url
  // lacks both the /rest prefix and env_id, and the repository has to supply them:
  // /v2/services?inline-relations-depth=1&page=2 must arrive as /rest/v2/services with
  // env_id=us-south in front of the other parameters.
  server.On("GET", "/rest/v2/services", [](const RecordedRequest& r) {
    if (r.Query.find("page=3") != std::string::npos)
      return Reply(200, page({resource("5"), resource("6")}, ""));
    if (r.Query.find("page=2") != std::string::npos)
      return Reply(200, page({resource("3"), resource("4")}, "/v2/services?inline-relations-depth=1&page=3"));
    return Reply(200, page({resource("1"), resource("2")}, "/v2/services?inline-relations-depth=1&page=2"));
  });

  auto offerings = repository()->List();
  ASSERT_TRUE(offerings) << offerings.error()->Error();
  EXPECT_THAT(labels(*offerings),
              ::testing::ElementsAre("svc-1", "svc-2", "svc-3", "svc-4", "svc-5", "svc-6"));

  std::vector<std::string> queries;
  for (const RecordedRequest& r : server.Requests()) {
    EXPECT_EQ(r.Method + " " + r.Path, "GET /rest/v2/services");
    queries.push_back(r.Query);
  }
  // Whole query strings are compared, so the order of the parameters counts, and env_id must
  // appear once per request even when the address came from next_url.
  EXPECT_THAT(queries, ::testing::ElementsAre("env_id=us-south&inline-relations-depth=1",
                                              "env_id=us-south&inline-relations-depth=1&page=2",
                                              "env_id=us-south&inline-relations-depth=1&page=3"));
}

TEST_F(ServiceOfferingsTest, FindByNameTakesTheFirstMatchAndAsksForNoFurtherPage) {
  // The same page, with a next_url, answers any number of requests, so a lookup that kept paging
  // would show up in the request count. Neither label is "my db": the filtering is left to the
  // server's q parameter, and the first element returned is taken as the match.
  server.On("GET", "/rest/v2/services",
            Reply(200, page({resource("1"), resource("2")}, "/v2/services?inline-relations-depth=1&page=2")));

  auto found = repository()->FindByName("my db");
  ASSERT_TRUE(found) << found.error()->Error();
  EXPECT_EQ(found->Label, "svc-1");
  ASSERT_EQ(server.Requests().size(), 1u);
  // The filter label:my db is query-encoded, so the colon becomes %3A and the space a plus sign.
  // In a path, as in the delete test, the space becomes %20 instead.
  EXPECT_EQ(server.LastRequest().Query, "env_id=us-south&inline-relations-depth=1&q=label%3Amy+db");
}

TEST_F(ServiceOfferingsTest, ConvertsEveryFieldAndLeavesMissingOnesEmpty) {
  // The first element fills every field, including an explicit false for bindable and an unknown
  // "extra" object that must be skipped. The second takes the defaults for whatever resource()
  // leaves out.
  server.On("GET", "/rest/v2/services",
            Reply(200, page({R"({
    "metadata": {"guid": "g1", "url": "/v2/services/g1", "created_at": "2016-01-01T10:00:00Z",
                 "updated_at": "2016-02-02T10:00:00Z"},
    "entity": {"label": "db", "provider": "core", "url": "https://u", "info_url": "https://i",
               "documentation_url": "https://d", "tags": ["a", "b"], "requires": ["syslog"],
               "version": "1.2", "active": true, "bindable": false, "plan_updateable": true,
               "description": "short", "vex_longDescription": "long", "service_broker_guid": "b1",
               "service_plans_url": "/v2/services/g1/service_plans", "extra": {"ignored": 1}}})",
                             resource("2")},
                            "")));

  auto offerings = repository()->List();
  ASSERT_TRUE(offerings) << offerings.error()->Error();
  ASSERT_EQ(offerings->size(), 2u);
  // Designated initializers must follow the declaration order of ServiceOffering, so reordering
  // its members breaks this list.
  EXPECT_EQ((*offerings)[0], (models::ServiceOffering{
                                 .GUID = "g1",
                                 .Created = "2016-01-01T10:00:00Z",
                                 .Updated = "2016-02-02T10:00:00Z",
                                 .Label = "db",
                                 .Provider = "core",
                                 .Version = "1.2",
                                 .URL = "https://u",
                                 .InfoURL = "https://i",
                                 .DocumentURL = "https://d",
                                 .ServiceBrokerGUID = "b1",
                                 .ServicePlansURL = "/v2/services/g1/service_plans",
                                 .Tags = {"a", "b"},
                                 .Requires = {"syslog"},
                                 .IsActive = true,
                                 .IsBindable = false,
                                 .IsPlanUpdateable = true,
                                 .Description = "short",
                                 .LongDescription = "long",
                             }));
  // The metadata's url is not the offering's URL; missing and null keys give empty values.
  models::ServiceOffering second;
  second.GUID = "g2";
  second.Created = "2016-01-02T10:00:00Z";
  second.Label = "svc-2";
  second.Provider = "core";
  second.IsActive = true;
  EXPECT_EQ((*offerings)[1], second);
}

TEST_F(ServiceOfferingsTest, EmptyAndNullResources) {
  // Neither body has a next_url, so a missing key ends the paging just as null does. A null
  // resources value counts as an empty list, whereas ReadErrors expects a parse error when the key
  // is absent.
  for (const char* body : {R"({"resources": null})", R"({"resources": []})"}) {
    server.On("GET", "/rest/v2/services", Reply(200, body));
    auto offerings = repository()->List();
    ASSERT_TRUE(offerings) << body;
    EXPECT_TRUE(offerings->empty()) << body;

    auto found = repository()->FindByName("nothing");
    ASSERT_FALSE(found) << body;
    // The lookup signals "no match" by error type, which lets a caller tell it from a failed read
    // without comparing text.
    auto notFound = sdk::common::As<errors::ModelNotFoundError>(found.error());
    ASSERT_NE(notFound, nullptr) << body;
    EXPECT_EQ(notFound->Error(), "Service offering 'nothing' was not found.");
  }
}

TEST_F(ServiceOfferingsTest, ReadErrors) {
  struct Case {
    support::ScriptedResponse answer;
    // Matched as a prefix, since a parse error goes on with details that are not pinned here.
    std::string want;
  };
  const Case cases[] = {
      {Reply(500, R"({"statusCode": 500, "message": "console down"})"),
       "Error response from server.\nStatus code: 500\nDescription: console down."},
      {Reply(200, R"({"resources": [{"entity": {"active": "yes"}}]})"), "Error parsing JSON: "},
      {Reply(200, R"({"next_url": null})"), "Error parsing JSON: "},
      {Reply(200, ""), "empty response body"},
  };
  for (const Case& c : cases) {
    // Scripting the same route again replaces the earlier answer, which is what lets one server
    // serve all the cases.
    server.On("GET", "/rest/v2/services", c.answer);
    auto offerings = repository();
    // Both calls use one repository and get the same scripted answer, List first. The list holds
    // its own copies of the errors for the length of the loop.
    for (const sdk::common::Error& err : {errorOf(offerings->List()), errorOf(offerings->FindByName("db"))}) {
      ASSERT_NE(err, nullptr) << c.answer.Body;
      EXPECT_THAT(err->Error(), ::testing::StartsWith(c.want)) << c.answer.Body;
      // A failed read must not pass for a missing service, or a caller could act as if the name
      // were free.
      EXPECT_EQ(sdk::common::As<errors::ModelNotFoundError>(err), nullptr) << c.answer.Body;
    }
  }
}

TEST_F(ServiceOfferingsTest, DeleteByNameEscapesTheLabelAndMapsA404ToNotFound) {
  struct Case {
    support::ScriptedResponse answer;
    std::string want;  // empty: success
    bool notFound;
  };
  // A success body is not parsed, so plain text and an empty 204 both pass. For a 404 the server's
  // "gone" is dropped in favour of a message naming the label, while a 403 keeps the server's own
  // description.
  const Case cases[] = {
      {Reply(200, "ignored, not JSON"), "", false},
      {Reply(204, ""), "", false},
      {Reply(404, R"({"statusCode": 404, "message": "gone"})"), "Service offering 'my db' was not found.",
       true},
      {Reply(403, R"({"statusCode": 403, "message": "not an admin"})"),
       "Error response from server.\nStatus code: 403\nDescription: not an admin.", false},
  };
  for (const Case& c : cases) {
    // Clearing first ensures that LastRequest below belongs to this case and not to the one
    // before.
    server.ClearRequests();
    // Routes are registered with the unescaped path; the escaped form, my%20db, is checked through
    // Target().
    server.On("DELETE", "/rest/services/deleteServiceOffering/my db", c.answer);
    sdk::common::Error err = repository()->DeleteByName("my db");
    EXPECT_EQ(sdk::common::ErrorText(err), c.want) << c.answer.Status;
    EXPECT_EQ(sdk::common::As<errors::ModelNotFoundError>(err) != nullptr, c.notFound) << c.answer.Status;
    RecordedRequest sent = server.LastRequest();
    EXPECT_EQ(sent.Method + " " + sent.Target(),
              "DELETE /rest/services/deleteServiceOffering/my%20db?env_id=us-south");
  }
}

}  // namespace
}  // namespace plugin::api
