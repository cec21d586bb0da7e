// OFFERKEEP_OUTPUT=json for the offering, verification and reload commands,
// through the built plug-in against a loopback fake console and resource
// catalog: one JSON document on standard output, the exit status of text
// mode.

#include "e2e/catalog_e2e.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

using namespace e2e;
using nlohmann::ordered_json;

// Starts the plug-in as a child process in JSON mode and compares its standard output, parsed as
// one document, with records written out by hand. A test first registers answers on a fake server,
// then runs a command, then checks exit status and document. The same expected records serve the
// offering list and the single lookup, and likewise the full, the cut-short and the one-service
// verification. ordered_json compares objects with their keys in order, so whole-document
// comparisons fix the order of fields as well as their values.
class JSONCatalogE2E : public ::testing::Test {
 protected:
  // Runs the plug-in in JSON mode; standard output and standard error apart.
  // The console and the resource catalog are the one fake server.
  support::ProcessResult Run(std::vector<std::string> args) {
    std::map<std::string, std::string> env = environment(home, server);
    env["CONSOLE_API_ENDPOINT"] = server.URL();
    env["SKYLOFT_COLOR"] = "true";  // JSON mode writes no colours even when asked for
    env["OFFERKEEP_MAX_CONNECTIONS"] = "1";
    env["OFFERKEEP_OUTPUT"] = "json";
    return support::RunPlugin({.args = std::move(args), .env = std::move(env)});
  }

  // Standard output as one JSON document; fails the test when it is not one.
  static ordered_json Document(const support::ProcessResult& r) {
    EXPECT_FALSE(r.out.empty()) << r.err;
    EXPECT_EQ(r.out.back(), '\n');
    return ordered_json::parse(r.out);  // throws (and fails the test) on anything else
  }

  // The file written has a target but no token, which the commands report as not logged in. Each
  // run is a new process, so call this before Run.
  void LogOut() {
    support::WriteFile(
        home.Path() + "/.skyloft/.cf/config.json",
        R"({"ConfigVersion": 3, "Target": "https://api.r1.example.test", "APIVersion": "2.0"})");
  }

  // GoogleTest builds a new fixture for each test, so answers and recorded requests do not carry
  // over. Tests that register answers they will not use take a server of their own without the
  // strict options.
  FakeServer server{FakeServer::StrictOptions()};
  Home home;
};

// One offering with every field set (a control character in its description,
// which the document keeps as the service sent it) and one with none of the
// optional ones.
const char* kOfferingsPage = R"({"next_url": null, "resources": [
  {"metadata": {"guid": "g-1", "url": "/v2/services/g-1", "created_at": "2016-01-01T00:00:00Z",
                "updated_at": "2016-02-02T00:00:00Z"},
   "entity": {"label": "db <1>", "provider": "core", "version": "1.0", "active": true, "bindable": true,
              "plan_updateable": false, "description": "two\nlines \u001b[31mred", "vex_longDescription": "long",
              "tags": ["sql", "db"], "requires": ["syslog"], "url": "https://u", "info_url": "https://i",
              "documentation_url": "https://d", "service_broker_guid": "b-1",
              "service_plans_url": "/v2/services/g-1/service_plans"}},
  {"metadata": {"guid": "g-2", "created_at": "2017-03-03", "updated_at": ""},
   "entity": {"label": "cache", "provider": "", "active": false, "bindable": false,
              "plan_updateable": true, "tags": []}}]})";

// Shows which half of a resource a field comes from: "url" is the entity's, not the path in the
// metadata, while guid and the two times come from the metadata. long_description is read from
// vex_longDescription.
const ordered_json kFullOffering = ordered_json::parse(R"j({
  "label": "db <1>", "provider": "core", "version": "1.0", "guid": "g-1",
  "url": "https://u", "info_url": "https://i", "documentation_url": "https://d",
  "service_broker_guid": "b-1", "service_plans_url": "/v2/services/g-1/service_plans",
  "created_at": "2016-01-01T00:00:00Z", "updated_at": "2016-02-02T00:00:00Z",
  "tags": ["sql", "db"], "requires": ["syslog"],
  "active": true, "bindable": true, "plan_updateable": false,
  "description": "two\nlines \u001b[31mred", "long_description": "long"})j");

// Text that is absent (version) and text that is empty (provider, updated_at) both become null,
// but a list that is absent (requires) becomes [] just like an empty one (tags). Both records
// therefore have the same keys.
const ordered_json kSparseOffering = ordered_json::parse(R"j({
  "label": "cache", "provider": null, "version": null, "guid": "g-2",
  "url": null, "info_url": null, "documentation_url": null,
  "service_broker_guid": null, "service_plans_url": null,
  "created_at": "2017-03-03", "updated_at": null,
  "tags": [], "requires": [],
  "active": false, "bindable": false, "plan_updateable": true,
  "description": null, "long_description": null})j");

TEST_F(JSONCatalogE2E, OfferingsListEveryFieldOfEachOfferingWithOrWithoutDescriptions) {
  server.On("GET", "/rest/v2/services", reply(200, kOfferingsPage));
  const ordered_json expected = {{"service_offerings", {kFullOffering, kSparseOffering}}};
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"service-offerings"}, {"service-offerings", "-d", "extra"}}) {
    support::ProcessResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Document(r), expected) << args.size();
    EXPECT_EQ(r.err, "");
  }

  // Registered again for the same path, this answer replaces the first one for the run below. No
  // offerings still gives an empty list, not null or a missing key.
  server.On("GET", "/rest/v2/services", reply(200, R"({"resources": []})"));
  support::ProcessResult empty = Run({"service-offerings"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(Document(empty), ordered_json::parse(R"({"service_offerings": []})"));
}

TEST_F(JSONCatalogE2E, AnOfferingIsTheSameRecordAndAMissingOneIsNotFound) {
  // Answers by the label in the query, with its colon escaped as %3A: cache finds its record,
  // another name gets an empty list, which the command must turn into a not_found error.
  server.On("GET", "/rest/v2/services", [](const RecordedRequest& req) {
    if (req.Query.find("q=label%3Acache") != std::string::npos) {
      std::string page = kOfferingsPage;
      // Cuts the page from its second resource to the end, so the closing ]} comes along and only
      // the opening is added. The search text must match the page's spacing exactly: without a
      // match find gives npos and substr throws.
      return reply(200, R"({"resources": [)" + page.substr(page.find(R"({"metadata": {"guid": "g-2")")));
    }
    return reply(200, R"({"resources": []})");
  });
  support::ProcessResult shown = Run({"service-offering", "cache"});
  EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
  EXPECT_EQ(Document(shown), ordered_json({{"service_offering", kSparseOffering}}));

  support::ProcessResult missing = Run({"service-offering", "nope"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Document(missing), ordered_json::parse(R"({"error":
      {"message": "Service offering 'nope' was not found.", "kind": "not_found"}})"));
}

// A catalog of four offerings in search order: db (not RC compatible, with an
// RC-compatible plan), mq (RC compatible, hybrid through a deployment that is
// not), kv (two RC-compatible plans whose deployments in "us" differ) and
// solo (no children).
void serveCatalog(FakeServer& catalog) {
  catalog.On("GET", "/api/v1", reply(200, R"({"resources": [
      {"id": "crn:v1:test:db", "name": "db", "kind": "service", "metadata": {"rc_compatible": false}},
      {"id": "crn:v1:test:mq", "name": "mq", "kind": "iaas", "metadata": {"rc_compatible": true}},
      {"id": "crn:v1:test:kv", "name": "kv", "kind": "service", "metadata": {"rc_compatible": true}},
      {"id": "crn:v1:test:solo", "name": "solo", "kind": "service", "metadata": {"rc_compatible": true}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:db/*", reply(200, R"({"resources": [
      {"id": "crn:v1:test:p1", "name": "p1", "kind": "plan", "metadata": {"rc_compatible": true}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:p1/deployment", reply(200, R"({"resources": []})"));
  catalog.On("GET", "/api/v1/crn:v1:test:mq/*", reply(200, R"({"resources": [
      {"id": "crn:v1:test:p2", "name": "p2", "kind": "plan", "metadata": {"rc_compatible": true}}]})"));
  // d1 is not RC compatible while its plan p2 is. That makes mq hybrid and is no finding, unlike a
  // mismatch between a service and its plan, as db and p1 have.
  catalog.On("GET", "/api/v1/crn:v1:test:p2/deployment", reply(200, R"({"resources": [
      {"id": "crn:v1:test:d1", "name": "d1", "kind": "deployment",
       "metadata": {"rc_compatible": false, "deployment": {"location": "eu"}}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:kv/*", reply(200, R"({"resources": [
      {"id": "crn:v1:test:p3", "name": "p3", "kind": "plan", "metadata": {"rc_compatible": true}},
      {"id": "crn:v1:test:p4", "name": "p4", "kind": "favor", "metadata": {"rc_compatible": true}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:p3/deployment", reply(200, R"({"resources": [
      {"id": "crn:v1:test:d3", "name": "d3", "metadata": {"rc_compatible": true, "deployment": {"location": "us"}}}]})"));
  // d3 is true and d4 false, both in "us", which gives one mixed_location finding for the service.
  // p4 has kind favor, yet its deployments count like those of a plan.
  catalog.On("GET", "/api/v1/crn:v1:test:p4/deployment", reply(200, R"({"resources": [
      {"id": "crn:v1:test:d4", "name": "d4", "metadata": {"rc_compatible": false, "deployment": {"location": "us"}}}]})"));
  catalog.On("GET", "/api/v1/crn:v1:test:solo/*", reply(200, R"({"resources": []})"));
}

// The finding's entry is the child p1, the parent being the record itself. location is null for
// this rule, the reverse of mixed_location in kKV, where entry is null and location is set.
const ordered_json kDB = ordered_json::parse(R"({
  "id": "crn:v1:test:db", "name": "db", "kind": "service", "rc_compatible": false,
  "result": "fail", "hybrid": false,
  "findings": [{"rule": "inconsistent_with_parent",
                "message": "Inconsistent 'rc_compatible' properties found between plan p1 and its parent.",
                "entry": {"kind": "plan", "name": "p1"}, "location": null}]})");
const ordered_json kMQ = ordered_json::parse(R"({
  "id": "crn:v1:test:mq", "name": "mq", "kind": "iaas", "rc_compatible": true,
  "result": "pass", "hybrid": true, "findings": []})");
// hybrid is false although d4 differs from its plan p4 just as d1 differs from p2 in mq: with the
// conflict within "us" the service fails and is not reported as hybrid.
const ordered_json kKV = ordered_json::parse(R"({
  "id": "crn:v1:test:kv", "name": "kv", "kind": "service", "rc_compatible": true,
  "result": "fail", "hybrid": false,
  "findings": [{"rule": "mixed_location",
                "message": "Inconsistent broker types found in location us. For same location, only one type of service broker is allowed.",
                "entry": null, "location": "us"}]})");
const ordered_json kSolo = ordered_json::parse(R"({
  "id": "crn:v1:test:solo", "name": "solo", "kind": "service", "rc_compatible": true,
  "result": "pass", "hybrid": false, "findings": []})");

TEST_F(JSONCatalogE2E, VerifyingAllServicesGivesEachOneWithItsFindingsAndFailsWithTheError) {
  serveCatalog(server);
  support::ProcessResult r = Run({"service-metadata-verify"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  ordered_json expected = ordered_json::object();
  expected["error"] = {{"message", "Error is detected. Check the messages above."},
                       {"kind", "verification_failed"}};
  expected["result"] = "fail";
  expected["services"] = {kDB, kMQ, kKV, kSolo};
  EXPECT_EQ(Document(r), expected);
  EXPECT_EQ(r.err, "");

  // A fetch that fails part way ends the run with its error; the services
  // verified before it stay in the document.
  FakeServer failing;  // not strict: the services after the failure are never read
  serveCatalog(failing);
  // Must follow serveCatalog, which registers a good answer for this path; the later one counts.
  failing.On("GET", "/api/v1/crn:v1:test:kv/*", reply(502, "bad gateway"));
  std::map<std::string, std::string> env = environment(home, failing);
  env["OFFERKEEP_OUTPUT"] = "json";
  support::ProcessResult cut = support::RunPlugin({.args = {"service-metadata-verify"}, .env = env});
  EXPECT_EQ(cut.status, 1) << cut.out;
  // Assigning to an existing key keeps its place, so error stays first, and result is still "fail"
  // from the run above. The plain-text body brings no code, so the error holds the HTTP status
  // alone.
  expected["error"] = {{"message", "[502] bad gateway"}, {"kind", "server"}, {"status", 502}};
  // kv, whose children could not be read, is left out rather than listed half verified, and solo
  // after it is not reached.
  expected["services"] = {kDB, kMQ};
  EXPECT_EQ(Document(cut), expected);
}

TEST_F(JSONCatalogE2E, VerifyingOneServiceGivesItAloneAndItsViolationAsTheError) {
  FakeServer catalog;  // not strict: the whole catalog is served, one service is read
  serveCatalog(catalog);
  struct Case {
    std::string service;
    int status;
    ordered_json document;
  };
  // For a single service the error carries the finding's own text, where the run over the whole
  // catalog ends with the general "Error is detected" message.
  const ordered_json violation = {
      {"message", "Inconsistent 'rc_compatible' properties found between plan p1 and its parent."},
      {"kind", "verification_failed"}};
  const ordered_json missing = {{"message", "Service nope is not found"}, {"kind", "not_found"}};
  // A pass has no error key at all; an unknown name still has a result and an empty services list
  // beside its error.
  for (const Case& c : std::vector<Case>{
           {"mq", 0, {{"result", "pass"}, {"services", {kMQ}}}},
           {"db", 1, {{"error", violation}, {"result", "fail"}, {"services", {kDB}}}},
           {"nope", 1, {{"error", missing}, {"result", "fail"}, {"services", ordered_json::array()}}},
       }) {
    std::map<std::string, std::string> env = environment(home, catalog);
    env["OFFERKEEP_OUTPUT"] = "json";
    support::ProcessResult r =
        support::RunPlugin({.args = {"service-metadata-verify", "--service", c.service}, .env = env});
    EXPECT_EQ(r.status, c.status) << c.service << r.out;
    EXPECT_EQ(Document(r), c.document) << c.service;
  }
}

TEST_F(JSONCatalogE2E, AReloadGivesTheEntryAndTheServiceNameItReloaded) {
  // service_name comes from metadata.original_name (cf-db), while name keeps the entry's own
  // "Shown". The two differ here so that a mix-up between them would show.
  server.On(
      "GET", "/api/v1/crn:v1:test:e1",
      reply(200, R"({"id": "crn:v1:test:e1", "name": "Shown", "metadata": {"original_name": "cf-db"}})"));
  server.On("POST", "/reload", reply(200, "{}"));
  support::ProcessResult r = Run({"reload-from-cf", "crn:v1:test:e1", "--global"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Document(r), ordered_json::parse(R"({
      "service": {"id": "crn:v1:test:e1", "name": "Shown", "service_name": "cf-db"}, "global": true})"));
  EXPECT_EQ(r.err, "");
}

TEST_F(JSONCatalogE2E, FailedRunsAreErrorDocumentsWithTheStatusOfTextMode) {
  // The JSON error bodies below also bring their code into the error, beside the HTTP status. Of
  // the statuses, 404 becomes kind not_found, while 409, 500 and 503 become server.
  server.On("GET", "/rest/v2/services", reply(503, "maintenance"));
  server.On("GET", "/api/v1", reply(500, R"({"code": 500, "message": "search is down"})"));
  server.On("GET", "/api/v1/missing", reply(404, R"({"code": 404, "message": "entry not found"})"));
  server.On("GET", "/api/v1/e2", reply(200, R"({"id": "e2", "name": "n2"})"));
  server.On("POST", "/reload", reply(409, R"({"code": 409, "message": "reload running"})"));
  struct Case {
    std::vector<std::string> args;
    int status;
    // Lists only the fields a row pins down; rows without a message leave its wording open.
    ordered_json error;
  };
  for (const Case& c : std::vector<Case>{
           {{"service-offerings"}, 1, {{"kind", "server"}, {"status", 503}}},
           {{"service-offering", "db"}, 1, {{"kind", "server"}, {"status", 503}}},
           {{"service-offering"}, 2, {{"message", "Incorrect Usage."}, {"kind", "usage"}}},
           {{"service-offering", "a", "b"}, 2, {{"message", "Incorrect Usage."}, {"kind", "usage"}}},
           {{"service-offering", "--nope", "a"}, 2, {{"kind", "usage"}}},
           {{"service-metadata-verify", "extra"}, 2, {{"message", "Incorrect Usage."}, {"kind", "usage"}}},
           {{"service-metadata-verify"},
            1,
            {{"message", "[500] search is down"}, {"kind", "server"}, {"status", 500}, {"code", 500}}},
           // The command's own usage failures are plain errors in text mode too (status 1, no help).
           {{"reload-from-cf", "a", "b"}, 1, {{"message", "Invalid usage"}, {"kind", "invalid_argument"}}},
           {{"reload-from-cf"},
            1,
            {{"message", "Incorrect usage. Must specify entry ID"}, {"kind", "invalid_argument"}}},
           {{"reload-from-cf", "missing"},
            1,
            {{"message", "[404] entry not found"}, {"kind", "not_found"}, {"status", 404}, {"code", 404}}},
           {{"reload-from-cf", "e2"},
            1,
            {{"message", "[409] reload running"}, {"kind", "server"}, {"status", 409}, {"code", 409}}},
       }) {
    support::ProcessResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.out;
    ordered_json doc = Document(r);
    // Has to stop the test: doc is not const, so operator[] would add a missing error as null and
    // the checks below would look at that.
    ASSERT_TRUE(doc.contains("error")) << r.out;
    EXPECT_TRUE(doc["error"]["message"].is_string() && doc["error"]["kind"].is_string()) << r.out;
    // Compares field by field, so extra fields in the error are allowed. A missing one is read as
    // null and fails; that adds it to the error, not to doc, so the size checked below is
    // unaffected.
    for (auto it = c.error.begin(); it != c.error.end(); ++it)
      EXPECT_EQ(doc["error"][it.key()], it.value()) << c.args[0] << " " << it.key() << " " << r.out;
    // A verification that reached the catalog keeps its (empty) result beside the error.
    const bool verified = c.args[0] == "service-metadata-verify" && c.status == 1;
    // The three keys are error, result and services. With a usage error (status 2) the
    // verification has not started, so the error stands alone.
    EXPECT_EQ(doc.size(), verified ? 3u : 1u) << r.out;
  }
}

TEST_F(JSONCatalogE2E, EveryCommandRefusesALoggedOutUserBeforeAnyRequest) {
  LogOut();
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"service-offerings"},
                                             {"service-offering", "db"},
                                             {"service-metadata-verify"},
                                             {"reload-from-cf", "e1"}}) {
    support::ProcessResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    ordered_json doc = Document(r);
    // The size is taken before operator[] reads error, since that would insert a missing key and
    // hide it from the count.
    EXPECT_EQ(doc.size(), 1u) << r.out;
    EXPECT_EQ(doc["error"]["message"], "Not logged in. Use 'sk login' to log in.") << args[0];
    EXPECT_EQ(doc["error"]["kind"], "not_logged_in") << r.out;
  }
  EXPECT_EQ(server.Requests().size(), 0u);
}

}  // namespace
