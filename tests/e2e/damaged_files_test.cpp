// The built plug-in over configuration files that an editor, a crash or a
// hand edit damaged: it answers, keeps what it can read, never replaces a
// file that is JSON, and sets aside what is not.
#include "e2e/paths.h"

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A value that the host's file holds but the plug-in cannot: the metadata
// answer still comes, a command stops with a configuration error, and the
// file stays as it was (no reset to defaults, no backup).
TEST(DamagedFiles, AValueTheHostFileCannotHoldStopsCommandsAndLeavesTheFile) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  const std::string hostText = R"({"IAMToken": "bearer t", "Region": "r", "HTTPTimeout": 1e400})";
  support::WriteFile(host, hostText);
  const std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}};

  support::ProcessResult meta = support::RunPlugin({.args = {"SendMetadata"}, .env = env});
  EXPECT_EQ(meta.status, 0) << meta.err;
  EXPECT_EQ(meta.out, support::ReadFile(kTestData + "/metadata_en.json").value_or("<missing>"));

  support::ProcessResult run = support::RunPlugin({.args = {"console-api"}, .env = env});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "configuration error: " + host +
                ": cannot decode number 1e400 into field SKConfigData.HTTPTimeout: out of the range of a "
                "64-bit real\n");
  EXPECT_EQ(support::ReadFile(host), hostText);
  EXPECT_FALSE(support::ReadFile(host + ".bak"));
}

// Values beyond the reader's limits under keys the plug-in does not know
// cost nothing, and a rewrite gives them back as they were.
TEST(DamagedFiles, UnknownValuesBeyondTheReadersLimitsAreKept) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  const std::string settings = home.Path(".skyloft/plugins/offerkeep/config.json");
  const std::string hostText = R"({"IAMToken": "bearer t", "Other": )" + std::string(600, '[') +
                               std::string(600, ']') + R"(, "Id": 123456789012345678901234567890})";
  const std::string settingsText = R"({"ConsoleApiEndpoint": "https://c", "n": -1e400})";
  support::WriteFile(host, hostText);
  support::WriteFile(settings, settingsText);
  const std::map<std::string, std::string> env{{"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}};

  support::ProcessResult view = support::RunPlugin({.args = {"console-api"}, .env = env});
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_EQ(view.out, "Console API endpoint: https://c\n");
  support::ProcessResult unset = support::RunPlugin({.args = {"console-api", "x", "--unset"}, .env = env});
  EXPECT_EQ(unset.status, 0) << unset.err;
  EXPECT_EQ(support::ReadFile(settings), "{\n  \"n\": -1e400\n}");
  EXPECT_EQ(support::ReadFile(host), hostText);
  EXPECT_FALSE(support::ReadFile(host + ".bak"));
  EXPECT_FALSE(support::ReadFile(settings + ".bak"));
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

// A file that is not JSON at all is set aside and replaced: the run says so
// once for each such file, on standard error, and names where its bytes went.
TEST(DamagedFiles, AFileSetAsideIsNamedOnceOnStandardError) {
  support::TempDir home;
  const std::string host = home.Path(".skyloft/config.json");
  const std::string cf = home.Path(".skyloft/.cf/config.json");
  const std::string settings = home.Path(".skyloft/plugins/offerkeep/config.json");
  support::WriteFile(host, "IAMToken = bearer t");
  support::WriteFile(cf, "[\"AccessToken\", \"bearer uaa\"]");
  support::WriteFile(settings, "ConsoleApiEndpoint: https://c");
  const std::map<std::string, std::string> env{
      {"SKYLOFT_HOME", home.path()}, {"SKYLOFT_COLOR", "false"}, {"SERVICE_BROKER_ENDPOINT", "VEX"}};
  auto notice = [](const std::string& file) {
    return "The configuration file " + file +
           " was damaged and has been replaced; what it held was kept in " + file + ".bak.\n";
  };

  support::ProcessResult run = support::RunPlugin({.args = {"service-broker", "b1"}, .env = env});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "FAILED\nNo API endpoint set. Use 'sk api' to set an endpoint.\n\n");
  EXPECT_EQ(run.err, notice(host) + notice(settings) + notice(cf));
  EXPECT_EQ(support::ReadFile(host + ".bak"), "IAMToken = bearer t");
  EXPECT_EQ(support::ReadFile(cf + ".bak"), "[\"AccessToken\", \"bearer uaa\"]");

  // The files are sound now: nothing more to say.
  support::ProcessResult again = support::RunPlugin({.args = {"service-broker", "b1"}, .env = env});
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, run.out);
}
