// Empty or blank names, labels and IDs are refused by every command before
// any request: a request with one would reach a collection instead of one
// of its members.

#include "e2e/catalog_e2e.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Runs the plug-in once per row of a table of blank arguments, with one fake server behind the
// endpoints it sets, and compares exit status and whole output. The server's request list is
// checked once, after the loop, so it covers the rows together: a failure there does not tell
// which command sent the request.
TEST(EmptyNamesE2E, RefusedBeforeAnyRequest) {
  FakeServer server{FakeServer::StrictOptions()};
  Home home;
  std::map<std::string, std::string> env = environment(home, server);
  env["CONSOLE_API_ENDPOINT"] = server.URL();
  env["BSS_CATALOG_API_ENDPOINT"] = server.URL();
  env["SERVICE_BROKER_ENDPOINT"] = "BSS";
  // Complete broker JSON, so in the update row the empty original name is the only thing left to
  // refuse; the create row carries its own JSON with a blank name.
  const std::string broker = R"({"name":"b1","broker_url":"https://b.example.test","ignoreVisibilities":true})";

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"service-broker", ""}, "SERVICE_BROKER_NAME must not be empty."},
      {{"service-broker-delete", "", "-f"}, "SERVICE_BROKER_NAME must not be empty."},
      {{"service-broker-delete", " \t "}, "SERVICE_BROKER_NAME must not be empty."},
      {{"service-broker-update", "", broker, "--allow-rename"}, "ORIGINAL_BROKER_NAME must not be empty."},
      {{"service-broker-create", R"({"name":"  ","broker_url":"u","ignoreVisibilities":true})"},
       "Service broker's name is required."},
      {{"service-offering", ""}, "SERVICE_OFFERING_LABEL must not be empty."},
      {{"service-offering-delete", " ", "-f"}, "SERVICE_OFFERING_LABEL must not be empty."},
      {{"template-register", "", "https://t.example.test/meta"}, "TEMPLATE_ID must not be empty."},
      {{"template-deregister", "\t", "-f"}, "TEMPLATE_ID must not be empty."},
      {{"service-metadata-verify", "--service", " "}, "SERVICE_NAME must not be empty."},
      {{"reload-from-cf", " "}, "Incorrect usage. Must specify entry ID"},
      {{"console-api", ""}, "API_ENDPOINT must not be empty."},
      {{"console-api", " \t", "--skip-ssl-validation"}, "API_ENDPOINT must not be empty."},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = support::RunPlugin({.args = c.args, .env = env});
    EXPECT_EQ(r.status, 1) << c.args[0] << r.out;
    // Equality, not a search: text printed before or after the message, such as a second error,
    // would fail the row.
    EXPECT_EQ(r.out, "FAILED\n" + c.error + "\n\n") << c.args[0];
  }
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
