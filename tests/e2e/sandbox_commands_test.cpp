// The plug-in driven through the sk stand-in against the sandbox platform,
// as a user runs it: exact output and exit status of each command that this
// build has.

#include "e2e/paths.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::ProcessResult;
using support::Sandbox;
using support::SkHome;

// Every test in the suite talks to this one Sandbox but builds its own SkHome. Settings such as
// the console endpoint or the locale therefore stay within a test, while anything changed on the
// platform itself would be seen by the tests that run later.
class SandboxCommands : public testing::Test {
 protected:
  // Runs once before the first test of the suite. The pointer is null until then, so a test body
  // may use sandbox_ but a static initializer may not.
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(kBuild); }
  // Destroys the Sandbox right after the last test instead of leaving it to static destruction,
  // whose order across source files is not fixed.
  static void TearDownTestSuite() { sandbox_.reset(); }
  static std::unique_ptr<Sandbox> sandbox_;
};
std::unique_ptr<Sandbox> SandboxCommands::sandbox_;

// One run of sk and what it must give. It stays an aggregate so that the tables below can be
// written as plain brace lists.
struct SkCase {
  // The words after sk, one per element, so no shell quoting is involved.
  std::vector<std::string> args;
  int status;
  // The whole standard output, compared byte for byte, closing newlines included.
  std::string out;
};

// Runs the rows in order against the same home, so a row sees what earlier rows stored there. The
// checks are EXPECTs: a wrong row is reported and the rest still run, though later rows may then
// fail only because an earlier one did.
void ExpectSkRuns(const SkHome& home, const std::vector<SkCase>& cases,
                  const std::map<std::string, std::string>& env = {}) {
  for (const SkCase& c : cases) {
    ProcessResult r = home.Run(c.args, env);
    std::string line;
    // Names the failing row in the messages: {"catalog", "reload-from-cf"} becomes "catalog
    // reload-from-cf ".
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.out << r.err;
    EXPECT_EQ(r.out, c.out) << line;
    // Rows that fail on purpose are held to this too, since the plug-in reports FAILED and its
    // reason on standard output.
    EXPECT_EQ(r.err, "") << line;
  }
}

TEST_F(SandboxCommands, ConsoleApiProbesSetsShowsAndUnsetsTheEndpoint) {
  SkHome home(kBuild, *sandbox_);
  const std::string console = sandbox_->Env("CONSOLE_API_ENDPOINT");
  // The order of the rows matters: nothing set, set, read back by a separate run, unset. The
  // address is given with a trailing slash, which the progress line repeats as typed, while the
  // endpoint shown afterwards has lost it.
  ExpectSkRuns(
      home, {
                {{"catalog", "console-api"},
                 0,
                 "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n"},
                {{"catalog", "console-api", console + "/"},
                 0,
                 "Setting console api endpoint to " + console + "/...\nOK\nConsole API endpoint: " + console +
                     "\n"},
                {{"catalog", "console-api"}, 0, "Console API endpoint: " + console + "\n"},
                {{"catalog", "console-api", "--unset"},
                 0,
                 "Unsetting console api endpoint...\nOK\n\nNo console api endpoint set.\n"},
            });
}

TEST_F(SandboxCommands, ConsoleApiFailures) {
  SkHome home(kBuild, *sandbox_);
  // The sandbox does answer at this address, only with 404, so the probe fails on the status and
  // not on the connection.
  const std::string missing = sandbox_->API() + "/no-such-console";
  ProcessResult r = home.Run({"catalog", "console-api", missing});
  EXPECT_EQ(r.status, 1);
  // The address is echoed before the probe, and the body of the server's answer is quoted
  // unchanged in the message.
  EXPECT_EQ(r.out, "Setting console api endpoint to " + missing +
                       "...\nFAILED\nError response from server. Status code: 404; message: "
                       "{\"error\":\"not found\",\"path\":\"/no-such-console\"}\n\n");
  // Too many arguments end with status 2 and the command's help, unlike the failed probe with
  // status 1. Only the start of the help is compared.
  r = home.Run({"catalog", "console-api", "a", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.starts_with("FAILED\nIncorrect Usage.\n\nNAME:\n   console-api - ")) << r.out;
  // Nothing was stored by either.
  EXPECT_EQ(home.Run({"catalog", "console-api"}).out,
            "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n");
}

TEST_F(SandboxCommands, ReloadFromCF) {
  SkHome home(kBuild, *sandbox_);
  const std::string ok = "Refreshing service details...\nOK\nUpdate is successful\n";
  // The unknown entry fails before the "Refreshing" line and the plan only after it, so these rows
  // also fix at which step each error comes up. A wrong number of arguments gives status 1 here,
  // where console-api and service-metadata-verify give 2.
  ExpectSkRuns(home,
               {
                   // Reloaded under its Cloud Foundry name, which the sandbox checks.
                   {{"catalog", "reload-from-cf", "cloudant-db"}, 0, ok},
                   {{"catalog", "reload-from-cf", "cloudant-db", "--global"}, 0, ok},
                   {{"catalog", "reload-from-cf", "no-such-entry"},
                    1,
                    "FAILED\n[404] Entry 'no-such-entry' was not found.\n\n"},
                   {{"catalog", "reload-from-cf", "cloudant-db-lite"},
                    1,
                    "Refreshing service details...\nFAILED\n[400] Entry 'cloudant-db-lite' is a plan, not a "
                    "service.\n\n"},
                   {{"catalog", "reload-from-cf", "a", "b"}, 1, "FAILED\nInvalid usage\n\n"},
                   {{"catalog", "reload-from-cf"}, 1, "FAILED\nIncorrect usage. Must specify entry ID\n\n"},
               });
}

TEST_F(SandboxCommands, ServiceMetadataVerifyOfOneService) {
  SkHome home(kBuild, *sandbox_);
  ExpectSkRuns(home,
               {
                   {{"catalog", "service-metadata-verify", "--service", "cloudant-db"},
                    0,
                    "Verifying service cloudant-db...\nVerification passed for service cloudant-db\n"},
                   {{"catalog", "service-metadata-verify", "--service", "no-such-service"},
                    1,
                    "Verifying service no-such-service...\nFAILED\nService no-such-service is not found\n\n"},
               });
  // This command takes its service from a flag, so a bare word is a usage error.
  ProcessResult r = home.Run({"catalog", "service-metadata-verify", "extra"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.starts_with("FAILED\nIncorrect Usage.\n")) << r.out;

  // The offering whose data is inconsistent: its plan standard and the offering itself disagree on
  // rc_compatible. This is also what makes the run over all services further down end with status
  // 1.
  r = home.Run({"catalog", "service-metadata-verify", "--service", "translator"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(
      r.out.starts_with("Verifying service translator...\nFAILED\nInconsistent 'rc_compatible' properties "
                        "found between plan standard and its parent.\n"))
      << r.out;
  // The rest of the table is left open, but this row is matched with its spaces, which fixes the
  // column layout as well as the plan's value, true.
  EXPECT_NE(
      r.out.find("                   standard               plan         translator-standard          true"),
      std::string::npos)
      << r.out;
}

TEST_F(SandboxCommands, ServiceMetadataVerifyOfAHybridServiceShowsItsTree) {
  SkHome home(kBuild, *sandbox_);
  // RC compatible, with one plan (classic) and its deployment that are not.
  ProcessResult r = home.Run({"catalog", "service-metadata-verify", "--service", "event-streams"});
  // A plan that differs from its service is no error here, unlike for translator: the service
  // passes and is reported as hybrid.
  EXPECT_EQ(r.status, 0);
  // Compared whole, so the padding of each column, the spaces at line ends and the order of the
  // rows all count. Each deployment follows its plan with a "|__" prefix: event-streams-eu-gb
  // stands under classic and shows false as its plan does.
  EXPECT_EQ(r.out,
            "Verifying service event-streams...\n"
            "Verification passed for service event-streams\n"
            "Service event-streams is hybrid.\n"
            "                      \n"
            "ID                 event-streams   \n"
            "Name               event-streams   \n"
            "Kind               service   \n"
            "Provider           Skyloft   \n"
            "Tags               messaging, kafka   \n"
            "Description        A high-throughput message bus built on Kafka; the classic plan runs outside "
            "the resource controller.   \n"
            "Active             true   \n"
            "Bindable           true   \n"
            "RC Compatible      true   \n"
            "RC Provisionable   true   \n"
            "Children           Name                        Kind         ID                                "
            "RC Compatible      \n"
            "                   lite                        plan         event-streams-lite                "
            "true      \n"
            "                   |__event-streams-jp-tok     deployment   event-streams-lite-jp-tok         "
            "true      \n"
            "                   |__event-streams-au-syd     deployment   event-streams-lite-au-syd         "
            "true      \n"
            "                   standard                    plan         event-streams-standard            "
            "true      \n"
            "                   |__event-streams-au-syd     deployment   event-streams-standard-au-syd     "
            "true      \n"
            "                   |__event-streams-us-south   deployment   event-streams-standard-us-south   "
            "true      \n"
            "                   |__event-streams-us-east    deployment   event-streams-standard-us-east    "
            "true      \n"
            "                   classic                     plan         event-streams-classic             "
            "false      \n"
            "                   |__event-streams-eu-gb      deployment   event-streams-classic-eu-gb       "
            "false      \n"
            "\n");
}

TEST_F(SandboxCommands, ServiceMetadataVerifyOfAllServicesOnOneOrEightConnections) {
  SkHome home(kBuild, *sandbox_);
  // Output of the first pass, kept for comparison with the second. "1" must therefore stay first
  // in the list below.
  std::string sequential;
  for (const char* connections : {"1", "8"}) {
    SCOPED_TRACE(connections);
    // The counters run on for the life of the shared sandbox, so only the difference between two
    // readings belongs to this run.
    Sandbox::Stats before = sandbox_->GetStats();
    ProcessResult r =
        home.Run({"catalog", "service-metadata-verify"}, {{"OFFERKEEP_MAX_CONNECTIONS", connections}});
    Sandbox::Stats after = sandbox_->GetStats();
    // A single inconsistent offering fails the whole run, yet the others are still verified, as
    // the count below shows.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("Verifying all services...\nVerifying service cloudant-db...\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("FAILED\nError is detected. Check the messages above.\n\n")) << r.out;
    size_t passed = 0;
    // Stepping one past each match keeps find from returning the same one again.
    for (size_t at = 0; (at = r.out.find("Verification passed for service", at)) != std::string::npos; ++at)
      ++passed;
    EXPECT_EQ(passed, 30u);  // every service and infrastructure offering but the inconsistent one
    // One search of two pages, then the children of 31 offerings and of their
    // plans or flavors: well over a hundred requests, on one kept-alive
    // connection, or at most eight side by side.
    EXPECT_GT(after.Requests - before.Requests, 100);
    // Comparing with a std::string compares the text; two char pointers would be compared by
    // address. The first pass is allowed one connection beyond the single one it needs.
    EXPECT_LE(after.Connections - before.Connections, connections == std::string("1") ? 2 : 8);
    // Fetching ahead prints the very same bytes.
    if (sequential.empty()) sequential = r.out;
    // Trivially true on the first pass, which has just stored its own output; the pass with "8"
    // does the real comparison.
    EXPECT_EQ(r.out, sequential);
  }
}

TEST_F(SandboxCommands, ColoursForcedOn) {
  SkHome home(kBuild, *sandbox_);
  ProcessResult r = home.Run({"catalog", "service-metadata-verify", "--service", "no-such-service"},
                             {{"SKYLOFT_COLOR", "true"}});
  EXPECT_EQ(r.status, 1);
  // The escapes are standard terminal codes: 1;36 is bold cyan for names, 1;31 bold red for
  // FAILED, and 0 resets. Each reset comes straight after the word, so the dots and line breaks
  // stay uncoloured.
  EXPECT_EQ(r.out,
            "Verifying service \x1B[1;36mno-such-service\x1B[0m...\n\x1B[1;31mFAILED\x1B[0m\n"
            "Service \x1B[1;36mno-such-service\x1B[0m is not found\n\n");
}

TEST_F(SandboxCommands, OutputInTheUsersLocale) {
  SkHome home(kBuild, *sandbox_);
  // The locale is stored in this home, so it holds for the later runs until the next config call
  // replaces it.
  home.MustRun({"config", "--locale", "de_DE"});
  // Only the sentences are translated; the OK line is the same in each language.
  ExpectSkRuns(home, {{{"catalog", "reload-from-cf", "cloudant-db"},
                       0,
                       "Servicedetails werden aktualisiert...\nOK\nDie Aktualisierung war erfolgreich\n"}});
  home.MustRun({"config", "--locale", "fr_FR"});
  ExpectSkRuns(home, {{{"catalog", "reload-from-cf", "cloudant-db"},
                       0,
                       "Actualisation des détails du service...\nOK\nLa mise à jour a abouti\n"}});
}

}  // namespace
