// The built plug-in over configuration files that an editor, a crash or a
// hand edit damaged: it answers, keeps what it can read and sets aside what
// it cannot.
#include "e2e/paths.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(DamagedFiles, NumberOutOfRangeStillAnswersAndKeepsABackup) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  const std::string settings = home.Path(".skyloft/plugins/offerkeep/config.json");
  const std::string hostText = R"({"IAMToken": "bearer t", "HTTPTimeout": 1e400})";
  const std::string settingsText = R"({"ConsoleApiEndpoint": "https://c", "n": -1e400})";
  support::WriteFile(host, hostText);
  support::WriteFile(settings, settingsText);
  const std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}};

  support::ProcessResult meta = support::RunPlugin({.args = {"SendMetadata"}, .env = env});
  EXPECT_EQ(meta.status, 0) << meta.err;
  EXPECT_EQ(meta.out, support::ReadFile(kTestData + "/metadata_en.json").value_or("<missing>"));
  EXPECT_EQ(support::ReadFile(host + ".bak"), hostText);

  support::ProcessResult run = support::RunPlugin({.args = {"console-api"}, .env = env});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n");
  EXPECT_EQ(support::ReadFile(settings), "{}");
  EXPECT_EQ(support::ReadFile(settings + ".bak"), settingsText);
}

TEST(DamagedFiles, BrokenCharactersDoNotLogTheUserOut) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  const std::string cf = home.Path(".skyloft/.cf/config.json");
  const std::string hostText =
      "{\"Region\": \"M\xfcnchen\", \"IAMToken\": \"bearer t\", \"IAMRefreshToken\": \"r\"}";
  const std::string cfText = R"({"ConfigVersion": 3, "AccessToken": "bearer u\ud800", "RefreshToken": "u"})";
  support::WriteFile(host, hostText);
  support::WriteFile(cf, cfText);

  // The login check reads both files; this home has no API endpoint.
  support::ProcessResult run = support::RunPlugin(
      {.args = {"reload-from-cf", "id"}, .env = {{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}}});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("No API endpoint set."), std::string::npos) << run.out;
  EXPECT_EQ(support::ReadFile(host), hostText);
  EXPECT_EQ(support::ReadFile(cf), cfText);
  EXPECT_FALSE(support::ReadFile(host + ".bak"));
  EXPECT_FALSE(support::ReadFile(cf + ".bak"));
}

}  // namespace
