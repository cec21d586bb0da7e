// reload-from-cf run as the host runs it: the built plug-in with a temporary
// configuration home, against a loopback fake resource catalog.

#include "e2e/catalog_e2e.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

TEST(ReloadFromCFEndToEnd, ReadsTheEntryThenReloadsItInTheAccountOrGlobalScope) {
  struct Case {
    std::vector<std::string> args;
    std::string getQuery, postQuery;
  };
  // %2A is the encoded '*'. With --global the account parameter goes into both queries, and comes
  // before depth and include in the first.
  const Case cases[] = {
      {{"reload-from-cf", "crn:v1:test:e1"}, "depth=0&include=%2A", ""},
      {{"reload-from-cf", "crn:v1:test:e1", "--global"},
       "account=global&depth=0&include=%2A",
       "account=global"},
  };
  for (const Case& c : cases) {
    // A new server for each case starts with an empty request log, so the count of two below
    // belongs to this run alone.
    FakeServer catalog{FakeServer::StrictOptions()};
    // The entry's name and its original_name differ on purpose: the reload body must carry
    // "cf-db", so sending "Shown" would fail the test.
    catalog.On(
        "GET", "/api/v1/crn:v1:test:e1",
        reply(200, R"({"id": "crn:v1:test:e1", "name": "Shown", "metadata": {"original_name": "cf-db"}})"));
    catalog.On("POST", "/reload", reply(200, "{}"));
    Home home;

    ProcessResult r = runPlugin(c.args, environment(home, catalog));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Refreshing service details...\nOK\nUpdate is successful\n");

    std::vector<RecordedRequest> requests = catalog.Requests();
    // Stops the test here if the count is wrong, since the lines below index requests[0] and
    // requests[1].
    ASSERT_EQ(requests.size(), 2u) << r.out;
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Query, c.getQuery);
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Path, "/reload");
    EXPECT_EQ(requests[1].Query, c.postQuery);
    EXPECT_EQ(requests[1].Body, R"({"service_name":"cf-db","service_id":"crn:v1:test:e1"})");
    for (const RecordedRequest& req : requests) {
      EXPECT_EQ(req.Header("Authorization"), "Bearer iam-token");
      EXPECT_EQ(req.Header("Accept-Language"), "*");
    }
  }
}

TEST(ReloadFromCFEndToEnd, FailuresEndWithStatusOne) {
  // One server serves all the cases, so its log adds up over them. The first two cases must fail
  // on their arguments before any request is sent, or the final count would exceed one.
  FakeServer catalog{FakeServer::StrictOptions()};
  catalog.On("GET", "/api/v1/missing", reply(404, R"({"code": 404, "message": "entry not found"})"));
  Home home;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"reload-from-cf", "a", "b"}, "FAILED\nInvalid usage\n\n"},
      {{"reload-from-cf"}, "FAILED\nIncorrect usage. Must specify entry ID\n\n"},
      {{"reload-from-cf", "missing"}, "FAILED\n[404] entry not found\n\n"},
  };
  // The 404 reply's code and message both reach the user, as "[404] entry not found"; the status
  // is 1 for wrong arguments and for a service error alike.
  for (const Case& c : cases) {
    ProcessResult r = runPlugin(c.args, environment(home, catalog));
    EXPECT_EQ(r.status, 1) << c.args.size();
    EXPECT_EQ(r.out, c.out);
  }
  // Only the lookup of the unknown entry reached the catalog.
  EXPECT_EQ(catalog.Requests().size(), 1u);
}

}  // namespace
