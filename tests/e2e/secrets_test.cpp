// A traced session against the sandbox: logins by password and by API key,
// a token refresh and the plug-in's commands. No secret it used may show in
// the trace (standard error or a file), on the terminal or in an error.

#include "e2e/paths.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

using support::ProcessResult;
using support::Sandbox;
using support::SkHome;

// The stored token texts, each with and without its scheme word.
void CollectTokens(const SkHome& home, std::set<std::string>& secrets) {
  for (const std::string& file : {home.HostConfigFile(), home.CFConfigFile()}) {
    auto config = nlohmann::json::parse(support::ReadFile(file).value_or("{}"), nullptr, false);
    for (const char* key : {"AccessToken", "RefreshToken", "IAMToken", "IAMRefreshToken"}) {
      if (!config.is_object() || !config.contains(key) || !config[key].is_string()) continue;
      std::string token = config[key];
      if (token.empty()) continue;
      secrets.insert(token);
      if (auto space = token.find(' '); space != std::string::npos) secrets.insert(token.substr(space + 1));
    }
  }
}

TEST(Secrets, ATracedSessionShowsNoSecret) {
  // A password that no other text of the session could hold.
  Sandbox sandbox(kBuild, {"--password", "pw-7d41c9e2"});
  SkHome home(kBuild, sandbox, /*login=*/false);
  support::TempDir traces;
  const std::string trace_file = traces.Path("trace.log");
  // A trace file that exists with wider permissions is made private.
  support::WriteFile(trace_file, "", 0644);
  std::set<std::string> secrets = {sandbox.Env("SANDBOX_PASSWORD"), sandbox.Env("SANDBOX_APIKEY"),
                                   "uaa-client-secret-5b1e", "iam-client-secret-93c4"};
  const std::map<std::string, std::string> clients = {
      {"SKYLOFT_UAA_CLIENT_SECRET", "uaa-client-secret-5b1e"},
      {"SKYLOFT_IAM_CLIENT_SECRET", "iam-client-secret-93c4"}};

  std::string seen;  // everything shown on the terminal
  auto run = [&](const std::vector<std::string>& args) {
    for (const std::string& trace : {std::string("true"), trace_file}) {
      auto env = clients;
      env["SKYLOFT_TRACE"] = trace;
      ProcessResult r = home.Run(args, env);
      seen += r.out + r.err;
      CollectTokens(home, secrets);
    }
  };
  run({"login", "-u", sandbox.Env("SANDBOX_USER"), "-p", sandbox.Env("SANDBOX_PASSWORD")});
  run({"login", "--apikey", sandbox.Env("SANDBOX_APIKEY")});
  const std::vector<std::vector<std::string>> commands = {
      {"catalog", "service-offerings"},
      {"catalog", "service-offering", "cloudant"},
      {"catalog", "service-metadata-verify", "--service", "event-streams"},
      {"catalog", "template-registry"},
      {"catalog", "service-broker", "no-such-broker"},
      {"catalog", "reload-from-cf", "cloudant-db"},
  };
  for (const auto& args : commands) run(args);
  // Every token stops being valid: the next commands refresh them.
  sandbox.ExpireTokens(false);
  for (const auto& args : commands) run(args);
  // Refresh tokens too: the commands fail and say so.
  sandbox.ExpireTokens(true);
  run({"catalog", "service-offerings"});
  run({"catalog", "reload-from-cf", "cloudant-db"});

  const std::string traced = support::ReadFile(trace_file).value_or("");
  ASSERT_NE(traced.find("REQUEST:"), std::string::npos);
  ASSERT_NE(seen.find("REQUEST:"), std::string::npos);
  EXPECT_NE(seen.find("Login expired"), std::string::npos) << seen.substr(seen.size() - 2000);
  EXPECT_GE(secrets.size(), 10u);
  for (const std::string& secret : secrets) {
    EXPECT_EQ(traced.find(secret), std::string::npos) << "in the trace file: " << secret;
    EXPECT_EQ(seen.find(secret), std::string::npos) << "on the terminal: " << secret;
  }
  EXPECT_EQ(support::FileMode(trace_file), 0600);
  for (const std::string& file : {home.HostConfigFile(), home.CFConfigFile()})
    EXPECT_EQ(support::FileMode(file), 0600) << file;
}

}  // namespace
