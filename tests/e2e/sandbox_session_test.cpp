// The host's side against the sandbox: logging in through sk, installing
// and starting the plug-in, token expiry and refresh, plain HTTP and the
// sandbox's fault switches as the plug-in sees them.

#include "e2e/paths.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using support::ProcessResult;
using support::Sandbox;
using support::SkHome;

// The complete output of a reload that worked. Several tests below use it as the sign that login,
// token and connection are all in order.
const std::string kReloaded = "Refreshing service details...\nOK\nUpdate is successful\n";

// Reads the file afresh on each call, so two calls give independent snapshots. A file that cannot
// be read gives JSON null and a malformed one a discarded value; neither throws here.
nlohmann::json ReadJSON(const std::string& path) {
  return nlohmann::json::parse(support::ReadFile(path).value_or("null"), nullptr, false);
}

TEST(SandboxSession, LoginStoresTokensAccountAndRegion) {
  Sandbox sandbox(kBuild);
  // Starts without a login, because the login command is what is being tested. Each test here has
  // its own Sandbox too, so expired tokens and planned faults cannot reach another test.
  SkHome home(kBuild, sandbox, /*login=*/false);
  ProcessResult r = home.Run({"login", "--apikey", sandbox.Env("SANDBOX_APIKEY"), "-r", "sandbox-west"});
  // Fatal, as the files read below would lack the fields after a failed login.
  ASSERT_EQ(r.status, 0) << r.out;

  nlohmann::json host = ReadJSON(home.HostConfigFile());
  // A JSON Web Token starts with "ey", the usual beginning of its encoded JSON header, so this
  // checks the kind of token without fixing its value.
  EXPECT_TRUE(host["IAMToken"].get<std::string>().starts_with("Bearer ey")) << host;
  EXPECT_FALSE(host["IAMRefreshToken"].get<std::string>().empty());
  EXPECT_EQ(host["IAMEndpoint"], sandbox.API() + "/iam");
  // The short region name given to -r is stored in its full form.
  EXPECT_EQ(host["RegionID"], "arkwell:yq:sandbox-west");
  EXPECT_EQ(host["RegionType"], "public");
  EXPECT_EQ(host["Account"]["GUID"], "a0c4f3e2b1d94e6f8a7b6c5d4e3f2a1b");
  EXPECT_EQ(host["Account"]["Name"], "Sandbox Account");
  // The login also fills a second file, in Cloud Foundry's layout, with a token pair of its own.
  nlohmann::json cf = ReadJSON(home.CFConfigFile());
  EXPECT_EQ(cf["Target"], sandbox.API());
  EXPECT_EQ(cf["AuthorizationEndpoint"], sandbox.API() + "/uaa");
  EXPECT_TRUE(cf["AccessToken"].get<std::string>().starts_with("Bearer ey")) << cf;
  EXPECT_FALSE(cf["RefreshToken"].get<std::string>().empty());
  EXPECT_EQ(r.out, "API endpoint: " + sandbox.API() +
                       "\n\nAuthenticating...\nOK\n\nAPI endpoint:   " + sandbox.API() +
                       "\nRegion:         sandbox-west\nUser:           admin@sandbox.example\n"
                       "Account:        Sandbox Account (a0c4f3e2b1d94e6f8a7b6c5d4e3f2a1b)\n");

  // The user name travels in the UAA token's claims, which the plug-in reads.
  EXPECT_EQ(home.Run({"catalog", "reload-from-cf", "cloudant-db"}).out, kReloaded);
}

TEST(SandboxSession, HostErrors) {
  Sandbox sandbox(kBuild);
  // Must stay logged out throughout: the last row relies on it, and so on the two failed logins
  // before it leaving no usable session.
  SkHome home(kBuild, sandbox, /*login=*/false);
  // Has no status field, since each row is expected to end with 1.
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"login", "-u", "admin", "-p", "wrong"},
       "API endpoint: " + sandbox.API() +
           "\n\nAuthenticating...\nFAILED\nRemote server error. Status code: 400, error code: SKNIM0602E, "
           "message: "
           "The credentials you entered for the user 'admin' are incorrect.\n"},
      {{"login", "--apikey", "not-a-key"},
       "API endpoint: " + sandbox.API() +
           "\n\nAuthenticating...\nFAILED\nRemote server error. Status code: 400, error code: SKNIM0415E, "
           "message: "
           "Provided API key could not be found.\n"},
      {{"catalog", "no-such-command"},
       "FAILED\n'catalog no-such-command' is not a registered command. See 'sk help catalog'.\n"},
      {{"plugin", "install", "/no/such/file"},
       "Installing plugin /no/such/file...\nFAILED\nPlugin file "
       "'/no/such/file' does not exist.\n"},
      {{"config", "--locale", "xx_XX"},
       "FAILED\nUnknown locale 'xx_XX'. Known locales: de_DE en_US es_ES fr_FR it_IT ja_JP ko_KR pt_BR "
       "zh_Hans "
       "zh_Hant\n"},
      // Not logged in: the plug-in's own guard answers.
      {{"catalog", "reload-from-cf", "cloudant-db"}, ""},
  };
  for (const Case& c : cases) {
    ProcessResult r = home.Run(c.args);
    // Indexing the second word requires that each row has at least two arguments.
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    // An empty text means that only the status is checked. The row without a login uses this, and
    // the start of its message is checked after the loop.
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
  }
  ProcessResult r = home.Run({"catalog", "reload-from-cf", "cloudant-db"});
  EXPECT_TRUE(r.out.starts_with("FAILED\nNot logged in.")) << r.out;
}

TEST(SandboxSession, HelpListsTheInstalledCommands) {
  Sandbox sandbox(kBuild);
  SkHome home(kBuild, sandbox);
  ProcessResult r = home.Run({"help", "catalog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("NAME:\n   catalog - commands of plug-in offerkeep 0.2.8\n")) << r.out;
  EXPECT_NE(r.out.find("\n   console-api               Set or view targeted console API endpoint\n"),
            std::string::npos)
      << r.out;
  size_t commands = 0;
  for (const char* name :
       {"console-api", "template-registry", "template-register", "template-deregister", "service-broker",
        "service-broker-create", "service-broker-update", "service-broker-delete", "service-offerings",
        "service-offering", "service-offering-delete", "service-metadata-verify", "reload-from-cf"}) {
    // Adds 1 for each name found. The line break and indent before the name and the space after it
    // make the match exact: "service-offering" is not found in the lines of "service-offerings" or
    // "service-offering-delete".
    commands += r.out.find("\n   " + std::string(name) + " ") != std::string::npos;
  }
  EXPECT_EQ(commands, 13u);
}

TEST(SandboxSession, AnExpiredTokenIsRefreshedAndStored) {
  Sandbox sandbox(kBuild);
  SkHome home(kBuild, sandbox);
  const std::string before = ReadJSON(home.HostConfigFile())["IAMToken"];
  // Leaves the refresh token valid, so the plug-in can still get a new access token by itself.
  sandbox.ExpireTokens(/*refresh_too=*/false);
  ProcessResult r = home.Run({"catalog", "reload-from-cf", "cloudant-db"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The refresh leaves no trace in the output; the user sees an ordinary reload.
  EXPECT_EQ(r.out, kReloaded);
  const std::string after = ReadJSON(home.HostConfigFile())["IAMToken"];
  // Read from the file, which shows that the new token was stored for later runs and not just used
  // within this one.
  EXPECT_NE(after, before);
  EXPECT_TRUE(after.starts_with("Bearer ey")) << after;
}

TEST(SandboxSession, AFailedRefreshAsksForANewLogin) {
  Sandbox sandbox(kBuild);
  SkHome home(kBuild, sandbox);
  const nlohmann::json before = ReadJSON(home.HostConfigFile());
  // With the refresh token expired as well, there is nothing left to renew the session with.
  sandbox.ExpireTokens(/*refresh_too=*/true);
  ProcessResult r = home.Run({"catalog", "reload-from-cf", "cloudant-db"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "FAILED\nLogin expired. Use 'sk login' to relogin and try again.\n\n\n");
  const nlohmann::json after = ReadJSON(home.HostConfigFile());
  // A failed refresh must leave the stored pair as it was, neither cleared nor half replaced.
  EXPECT_EQ(after["IAMToken"], before["IAMToken"]);
  EXPECT_EQ(after["IAMRefreshToken"], before["IAMRefreshToken"]);
}

TEST(SandboxSession, PlainHTTP) {
  Sandbox sandbox(kBuild, {"--http"});
  EXPECT_TRUE(sandbox.API().starts_with("http://127.0.0.1:")) << sandbox.API();
  // Without TLS there is no certificate to trust, so the variable that would name one is empty.
  EXPECT_EQ(sandbox.Env("SSL_CERT_FILE"), "");
  SkHome home(kBuild, sandbox);
  // Covers the whole way over plain HTTP, from the login made by SkHome to the reload.
  EXPECT_EQ(home.Run({"catalog", "reload-from-cf", "cloudant-db"}).out, kReloaded);
}

TEST(SandboxSession, FaultSwitches) {
  Sandbox sandbox(kBuild);
  SkHome home(kBuild, sandbox);
  // The next reload is refused with a scripted answer; the one after goes through.
  sandbox.Control(
      "POST", "faults",
      R"({"path": "/rc/reload", "count": 1, "status": 503, "body": "{\"code\": 503, \"message\": \"catalog is read-only\"}"})");
  // The code and message in the scripted body become "[503] catalog is read-only". The fault sits
  // on the reload request, so the "Refreshing" line has already been printed when it strikes.
  ProcessResult r = home.Run({"catalog", "reload-from-cf", "cloudant-db"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Refreshing service details...\nFAILED\n[503] catalog is read-only\n\n");
  // The fault had a count of 1 and was used up by the run before.
  EXPECT_EQ(home.Run({"catalog", "reload-from-cf", "cloudant-db"}).out, kReloaded);

  // A connection closed halfway through an answer is a transport failure.
  sandbox.Control("POST", "faults", R"({"path": "/rc/api/v1/*", "count": 1, "close": true})");
  // This fault hits an earlier request, so FAILED comes without the "Refreshing" line. As only one
  // request is cut off, a silent retry would have succeeded: the expected failure also shows that
  // the command does not retry.
  r = home.Run({"catalog", "reload-from-cf", "cloudant-db"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.starts_with("FAILED\n")) << r.out;
  EXPECT_EQ(home.Run({"catalog", "reload-from-cf", "cloudant-db"}).out, kReloaded);
}

}  // namespace
