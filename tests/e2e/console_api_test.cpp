// console-api run through the built plug-in, the way the host starts it,
// against a loopback console.
#include "support/fake_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = support::ProcessResult;

// A file that cannot be read counts as "", so the checks that "ConsoleApi" is absent also pass
// when the plug-in has written no settings at all.
std::string ReadFile(const std::string& path) { return support::ReadFile(path).value_or(""); }

class ConsoleAPIE2E : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so both files are in place before the first run
  // and no test sees settings stored by another. The access token written here comes back as the
  // Authorization header of the probe.
  ConsoleAPIE2E() {
    support::WriteFile(home.Path(".skyloft/config.json"),
                       R"({"Locale": "en_US", "ColorEnabled": "false", "Trace": ""})");
    support::WriteFile(
        home.Path(".skyloft/.cf/config.json"),
        R"({"ConfigVersion": 3, "Target": "https://api.region1.example.test", "APIVersion": "2.0",)"
        R"( "AccessToken": "bearer e2e-token", "SSLDisabled": false})");
  }

  // The constructor does not create this file, so whatever a test finds in it was stored by one of
  // its own runs.
  std::string PluginConfigFile() const { return home.Path(".skyloft/plugins/offerkeep/config.json"); }

  // Runs the plug-in with the arguments in a clean environment whose home is
  // the temporary one; standard error goes to the same capture as standard
  // output.
  Outcome Run(std::vector<std::string> args) {
    // No endpoint variable is passed, so the console address can come only from the arguments or
    // from what an earlier run stored.
    return support::RunPlugin({.args = std::move(args),
                               .env = {{"SKYLOFT_HOME", home.path()},
                                       {"HOME", home.path()},
                                       {"PATH", "/usr/bin:/bin"},
                                       {"LANG", "C"}},
                               .output = support::Run::Output::Merged});
  }

  // As a member it is constructed before the constructor body runs, which already writes files
  // into it.
  support::TempDir home;
};

// The runs share one home and build on each other: refused, set, viewed, unset, viewed again.
// Changing their order changes what the later ones find.
TEST_F(ConsoleAPIE2E, SetAgainstSelfSignedConsoleNeedsSkipSSLValidation) {
  support::FakeServer::Options https;
  https.HTTPS = true;
  support::FakeServer console(https);
  console.On("GET", "/", support::Reply(200, "{}"));

  Outcome verified = Run({"console-api", console.URL()});
  EXPECT_EQ(verified.status, 1) << verified.out;
  EXPECT_NE(verified.out.find("Setting console api endpoint to " + console.URL() + "...\nFAILED\n"),
            std::string::npos)
      << verified.out;
  // The shared prefix covers both ConsoleApiEndpoint and ConsoleApiSkipSSLValidation, so neither
  // may be left behind by the failed attempt.
  EXPECT_EQ(ReadFile(PluginConfigFile()).find("ConsoleApi"), std::string::npos);

  // The added slash shows two treatments of the address: the progress line repeats the argument
  // with it, while the result line and the stored endpoint drop it.
  Outcome skipped = Run({"console-api", console.URL() + "/", "--skip-ssl-validation"});
  EXPECT_EQ(skipped.status, 0) << skipped.out;
  EXPECT_EQ(skipped.out, "Setting console api endpoint to " + console.URL() +
                             "/...\nOK\nConsole API endpoint: " + console.URL() + "\n");
  // Compared as exact text, which also fixes the key order, the two-space indentation and the
  // absence of a final line feed.
  EXPECT_EQ(ReadFile(PluginConfigFile()), "{\n  \"ConsoleApiEndpoint\": \"" + console.URL() +
                                              "\",\n  \"ConsoleApiSkipSSLValidation\": true\n}");
  // Setting an endpoint first sends a GET for "/" with the stored token, its lower-case "bearer"
  // unchanged.
  support::RecordedRequest probe = console.LastRequest();
  EXPECT_EQ(probe.Method, "GET");
  EXPECT_EQ(probe.Path, "/");
  EXPECT_EQ(probe.Header("Authorization"), "bearer e2e-token");

  Outcome view = Run({"console-api"});
  EXPECT_EQ(view.status, 0);
  EXPECT_EQ(view.out, "Console API endpoint: " + console.URL() + "\n");

  // With --unset the address argument is accepted but not used. Both keys go, and the file stays
  // behind as an empty object.
  Outcome unset = Run({"console-api", "https://ignored.example.test", "--unset"});
  EXPECT_EQ(unset.status, 0) << unset.out;
  EXPECT_EQ(unset.out, "Unsetting console api endpoint...\nOK\n\nNo console api endpoint set.\n");
  EXPECT_EQ(ReadFile(PluginConfigFile()), "{}");

  Outcome empty_view = Run({"console-api"});
  EXPECT_EQ(empty_view.status, 0);
  EXPECT_EQ(empty_view.out,
            "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n");
}

TEST_F(ConsoleAPIE2E, ProbeAnsweredNotFoundFailsAndStoresNothing) {
  support::FakeServer console{support::FakeServer::StrictOptions()};
  console.On("GET", "/", support::Reply(404, "no console here"));

  Outcome set = Run({"console-api", console.URL()});

  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.out,
            "Setting console api endpoint to " + console.URL() +
                "...\nFAILED\nError response from server. Status code: 404; message: no console here\n\n");
  // An answer alone is not enough to accept the endpoint: after a 404 nothing is stored.
  EXPECT_EQ(ReadFile(PluginConfigFile()).find("ConsoleApi"), std::string::npos);
}

TEST_F(ConsoleAPIE2E, TwoEndpointsAreIncorrectUsage) {
  Outcome r = Run({"console-api", "a.example.test", "b.example.test"});
  // Incorrect usage exits with 2, whereas a command that ran and failed exits with 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.rfind("FAILED\nIncorrect Usage.\n", 0), 0u) << r.out;
}

}  // namespace
