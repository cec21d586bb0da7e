// service-metadata-verify run as the host runs it, against a loopback fake
// resource catalog.

#include "e2e/catalog_e2e.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// A catalog with a non-RC service holding an RC plan (inconsistent) and an
// RC infrastructure offering with a non-RC deployment (hybrid).
void serveCatalog(FakeServer& catalog) {
  // The db service is marked false here and its plan p1 true below, which is the mismatch to be
  // reported. The mq offering and its plan p2 agree on true.
  catalog.On("GET", "/api/v1", reply(200, R"({"resources": [
      {"id": "crn:v1:test:db", "name": "db", "kind": "service", "metadata": {"rc_compatible": false}},
      {"id": "crn:v1:test:mq", "name": "mq", "kind": "iaas", "metadata": {"rc_compatible": true}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:db/*", reply(200, R"({"resources": [
      {"id": "crn:v1:test:p1", "name": "p1", "kind": "plan", "metadata": {"rc_compatible": true}}]})"));
  // An empty list is a valid answer: p1 simply has no row beneath it in the table.
  catalog.On("GET", "/api/v1/crn:v1:test:p1/deployment", reply(200, R"({"resources": []})"));
  catalog.On("GET", "/api/v1/crn:v1:test:mq/*", reply(200, R"({"resources": [
      {"id": "crn:v1:test:p2", "name": "p2", "kind": "plan", "metadata": {"rc_compatible": true}}]})"));
  // Only this deployment differs from its plan. That makes mq hybrid, which is reported but does
  // not count as an error.
  catalog.On("GET", "/api/v1/crn:v1:test:p2/deployment", reply(200, R"({"resources": [
      {"id": "crn:v1:test:d1", "name": "d1", "kind": "deployment",
       "metadata": {"rc_compatible": false, "deployment": {"location": "eu"}}}]})"));
}

TEST(ServiceMetadataVerifyEndToEnd, AllServicesReportsInPlaceAndFailsAtTheEnd) {
  FakeServer catalog{FakeServer::StrictOptions()};
  serveCatalog(catalog);
  Home home;
  // One connection: the requests below come in the order of a sequential walk.
  auto env = environment(home, catalog);
  env["OFFERKEEP_MAX_CONNECTIONS"] = "1";
  ProcessResult r = runPlugin({"service-metadata-verify"}, env);
  // The failure comes from db alone. It must not stop the walk: mq is still verified, and FAILED
  // is printed once after both reports.
  EXPECT_EQ(r.status, 1);
  // The children form a table inside a cell, so their lines end in six blanks, three from each
  // table. Their ID is the last part of the full one, p1 for crn:v1:test:p1, and the prefix of
  // "|__d1" widens the Name column to five.
  EXPECT_EQ(r.out,
            "Verifying all services...\n"
            "Verifying service db...\n"
            "Error\n"
            "Inconsistent 'rc_compatible' properties found between plan p1 and its parent.\n"
            "                      \n"
            "ID                 crn:v1:test:db   \n"
            "Name               db   \n"
            "Kind               service   \n"
            "Provider              \n"
            "Tags                  \n"
            "Description           \n"
            "Active             false   \n"
            "Bindable           false   \n"
            "RC Compatible      false   \n"
            "RC Provisionable   false   \n"
            "Children           Name   Kind   ID   RC Compatible      \n"
            "                   p1     plan   p1   true      \n"
            "\n"
            "Verifying service mq...\n"
            "Verification passed for service mq\n"
            "Service mq is hybrid.\n"
            "                      \n"
            "ID                 crn:v1:test:mq   \n"
            "Name               mq   \n"
            "Kind               iaas   \n"
            "Provider              \n"
            "Tags                  \n"
            "Description           \n"
            "Active             false   \n"
            "Bindable           false   \n"
            "RC Compatible      true   \n"
            "RC Provisionable   false   \n"
            "Children           Name    Kind         ID   RC Compatible      \n"
            "                   p2      plan         p2   true      \n"
            "                   |__d1   deployment   d1   false      \n"
            "\n"
            "FAILED\n"
            "Error is detected. Check the messages above.\n"
            "\n");
  std::vector<RecordedRequest> requests = catalog.Requests();
  // One request lists the services, then each of the two services costs one for its plans and one
  // for the deployments of its single plan: 1 + 2 + 2 = 5.
  ASSERT_EQ(requests.size(), 5u);
  // Decoded, the query asks for include=* and for "kind:service kind:iaas", the plus sign being a
  // space.
  EXPECT_EQ(requests[0].Query, "include=%2A&q=kind%3Aservice+kind%3Aiaas");
  EXPECT_EQ(requests[1].Path + "?" + requests[1].Query, "/api/v1/crn:v1:test:db/*?include=%2A");
  EXPECT_EQ(requests[2].Path + "?" + requests[2].Query, "/api/v1/crn:v1:test:p1/deployment?include=%2A");
}

TEST(ServiceMetadataVerifyEndToEnd, NamedServicePassesOrIsNotFound) {
  FakeServer catalog;  // not strict: the whole catalog is served, one service is read
  serveCatalog(catalog);
  Home home;
  // The fake ignores the query and returns db as well, so the plug-in has to pick mq by name. Had
  // it verified db too, the status would be 1.
  ProcessResult passed =
      runPlugin({"service-metadata-verify", "--service", "mq"}, environment(home, catalog));
  EXPECT_EQ(passed.status, 0);
  // Only the part before the hybrid line is compared, as the table is pinned by the test above. If
  // that line were missing, the whole output would be taken and the comparison would fail.
  EXPECT_EQ(passed.out.substr(0, passed.out.find("Service mq is hybrid.")),
            "Verifying service mq...\nVerification passed for service mq\n");
  // The first request is the search, with the name put before the kinds. Those after it fetch
  // children.
  EXPECT_EQ(catalog.Requests().front().Query, "include=%2A&q=mq+kind%3Aservice+kind%3Aiaas");

  ProcessResult missing =
      runPlugin({"service-metadata-verify", "--service", "nope"}, environment(home, catalog));
  EXPECT_EQ(missing.status, 1);
  // The reply still lists two services, but neither is called nope, so the result is a failure and
  // not an empty success.
  EXPECT_EQ(missing.out, "Verifying service nope...\nFAILED\nService nope is not found\n\n");
}

}  // namespace
