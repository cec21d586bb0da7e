// OFFERKEEP_OUTPUT=json through the built plug-in: every run writes exactly
// one JSON document to standard output, with the exit status of text mode.

#include "e2e/catalog_e2e.h"

#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

using namespace e2e;

const std::string kBSS = "/slf/provisioning/catalog/v2/serviceBrokers";

class JSONOutputE2E : public ::testing::Test {
 protected:
  // Runs the plug-in in JSON mode (or with the given OFFERKEEP_OUTPUT);
  // standard output and standard error apart.
  support::ProcessResult Run(std::vector<std::string> args, std::optional<std::string> format = "json",
                             const std::string& input = "") {
    std::map<std::string, std::string> env = environment(home, server);
    env["CONSOLE_API_ENDPOINT"] = server.URL();
    env["BSS_CATALOG_API_ENDPOINT"] = server.URL();
    env["SERVICE_BROKER_ENDPOINT"] = "BSS";
    env["SKYLOFT_COLOR"] = "true";  // JSON mode writes no colours even when asked for
    if (format) env["OFFERKEEP_OUTPUT"] = *format;
    return support::RunPlugin({.args = std::move(args), .env = std::move(env), .input = input});
  }

  // Standard output as one JSON document; fails the test when it is not one.
  static nlohmann::ordered_json Document(const support::ProcessResult& r) {
    EXPECT_FALSE(r.out.empty()) << r.err;
    EXPECT_EQ(r.out.back(), '\n');
    return nlohmann::ordered_json::parse(r.out);  // throws (and fails the test) on anything else
  }

  size_t RequestCount() { return server.Requests().size(); }

  FakeServer server{FakeServer::StrictOptions()};
  Home home;
};

TEST_F(JSONOutputE2E, AShownBrokerIsItsRecordAndAFailureIsAnErrorDocument) {
  server.On("GET", kBSS + "/my b",
            reply(200, R"({"name":"my b","created_by":{"user_name":"ops","user_id":"7"},)"
                       R"("owningOrganization":"acme","owningOrgId":"o-1"})"));
  support::ProcessResult shown = Run({"service-broker", "my b"});
  EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
  EXPECT_EQ(Document(shown), nlohmann::ordered_json::parse(
                                R"j({"service_broker":{"name":"my b","creator":"ops(7)","owning_organization":"acme(o-1)"}})j"));
  EXPECT_EQ(shown.err, "");

  server.On("GET", kBSS + "/gone", reply(404, R"({"statusCode":404,"message":"no such broker"})"));
  support::ProcessResult missing = Run({"service-broker", "gone"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Document(missing), nlohmann::ordered_json::parse(R"({"error":)"
                                                                  R"({"message":"Service broker 'gone' was not found.","kind":"not_found"}})"));

  server.On("GET", kBSS + "/down", reply(503, "maintenance"));
  nlohmann::ordered_json down = Document(Run({"service-broker", "down"}));
  EXPECT_EQ(down["error"]["kind"], "server");
  EXPECT_EQ(down["error"]["status"], 503);
}

TEST_F(JSONOutputE2E, CommandLinesThatDoNotFitAreUsageErrorsWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string kind;
  };
  for (const Case& c : std::vector<Case>{
           {{"service-broker"}, 2, "usage"},
           {{"service-broker", "a", "b"}, 2, "usage"},
           {{"service-broker", "--nope", "a"}, 2, "usage"},
           {{"no-such-command"}, 3, "unknown_command"},
       }) {
    support::ProcessResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    nlohmann::ordered_json doc = Document(r);
    EXPECT_EQ(doc["error"]["kind"], c.kind) << r.out;
    EXPECT_EQ(doc.size(), 1u) << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(JSONOutputE2E, ADestructiveCommandWithoutForceSendsNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"service-broker-delete", "b1"}, {"service-offering-delete", "o1"}, {"template-deregister", "t1"}}) {
    support::ProcessResult r = Run(args, "json", "yes\n");
    EXPECT_EQ(r.status, 1) << args[0];
    nlohmann::ordered_json doc = Document(r);
    EXPECT_EQ(doc["error"]["kind"], "confirmation_required") << r.out;
    EXPECT_NE(doc["error"]["message"].get<std::string>().find("-f"), std::string::npos) << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(JSONOutputE2E, TheFormatVariableAcceptsJsonAndTextOnly) {
  server.On("GET", kBSS + "/b", reply(200, R"({"name":"b","created_by":{"user_name":"ops","user_id":"7"}})"));
  support::ProcessResult text = Run({"service-broker", "b"}, "text");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, Run({"service-broker", "b"}, std::nullopt).out);
  EXPECT_EQ(text.out.rfind("Getting the info of service broker", 0), 0u) << text.out;

  for (const std::string value : {"JSON", "yaml", " json"}) {
    support::ProcessResult r = Run({"service-broker", "b"}, value);
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_NE(r.out.find("OFFERKEEP_OUTPUT must be json or text"), std::string::npos) << r.out;
  }
}

}  // namespace
