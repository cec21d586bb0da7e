// The locale the executable speaks in, chosen at start-up from the host's
// configuration and the environment.

#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Outcome = support::ProcessResult;

// Splits on runs of whitespace, so an empty text gives an empty list: Run("", ...) sets no
// variable besides the home. Nothing is quoted, so a single argument or value can't contain a
// space.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class LocaleE2ETest : public ::testing::Test {
 protected:
  // The member home_ is already constructed when this body runs, so the directory exists before a
  // test writes config.json into it.
  LocaleE2ETest() { std::filesystem::create_directories(home_.Path(".skyloft")); }

  // Writes the host's configuration file with the given locale.
  void HostLocale(const std::string& locale) {
    // The locale is pasted into the JSON unescaped, so it must hold no quote or backslash. Tests
    // that loop over host locales count on each write replacing the file of the previous round.
    support::WriteFile(home_.Path(".skyloft/config.json"), "{\n  \"Locale\": \"" + locale + "\"\n}");
  }

  // Runs offerkeep with only the given variables (NAME=value, separated by
  // spaces) set besides its home; standard error joins standard output.
  Outcome Run(const std::string& env, const std::string& args) {
    support::Run run{.args = Words(args), .output = support::Run::Output::Merged};
    run.env["SKYLOFT_HOME"] = home_.path();
    for (const std::string& var : Words(env)) {
      // Cuts at the first '=': "LANG=de_DE.UTF-8" gives LANG and de_DE.UTF-8. Each word needs its
      // '=', because npos + 1 wraps to 0 and a bare NAME would be set to its own name. A
      // SKYLOFT_HOME given here would replace the temporary home set above.
      size_t eq = var.find('=');
      run.env[var.substr(0, eq)] = var.substr(eq + 1);
    }
    return support::RunPlugin(run);
  }

  support::TempDir home_;
};

TEST_F(LocaleE2ETest, GermanSystemLocaleTranslatesHelpAndMetadata) {
  Outcome help = Run("LANG=de_DE.UTF-8", "help service-broker-delete");
  EXPECT_EQ(help.status, 0);
  // The whole text is compared: headings and descriptions are translated, while command names, the
  // placeholder and the flag stay as they are.
  EXPECT_EQ(help.out,
            "NAME:\n"
            "   service-broker-delete - Angegebenen Service-Broker löschen\n\n"
            "NUTZUNG:\n"
            "   skyloft catalog service-broker-delete SERVICE_BROKER_NAME [-f]\n\n"
            "OPTIONEN:\n"
            "   -f  Löschen ohne Bestätigung erzwingen\n\n");

  Outcome metadata = Run("LANG=de_DE.UTF-8", "SendMetadata");
  EXPECT_EQ(metadata.status, 0);
  EXPECT_NE(metadata.out.find("\"Description\":\"Angegebenen Service-Broker löschen\""), std::string::npos);
  // Literal usage texts stay as they are.
  EXPECT_NE(metadata.out.find("\"Usage\":\"${BINARY_NAME} reload-from-cf ID [--global]\""),
            std::string::npos);
}

TEST_F(LocaleE2ETest, LocaleVariablesAndTheirFallbacks) {
  struct Case {
    const char* env;
    const char* heading;      // the translation of "USAGE:"
    const char* description;  // the translation of the command's description
  };
  // No host file is written in this test, so the environment alone decides. The last case sets
  // both variables and expects French, which shows LC_ALL overriding LANG. An empty environment
  // and LANG=C both end in English, and the two Chinese cases must end in different scripts.
  const Case cases[] = {
      {"LANG=en_US.UTF-8", "USAGE:", "View the specified service broker info"},
      {"", "USAGE:", "View the specified service broker info"},
      {"LANG=C", "USAGE:", "View the specified service broker info"},
      {"LANG=pt_PT.UTF-8", "USO:", "Visualizar as informações do broker de serviço especificado"},
      {"LANG=ja_JP.UTF-8", "使用法:", "指定したサービス・ブローカーの情報を表示します"},
      {"LANG=zh_TW.UTF-8", "用法：", "檢視指定服務分配管理系統的資訊"},
      {"LANG=zh_SG.UTF-8", "用法：", "查看指定服务代理的信息"},
      {"LANG=de_DE.UTF-8 LC_ALL=fr_FR.UTF-8",
       "UTILISATION :", "Afficher les informations du courtier de services indiqué"},
  };
  for (const Case& c : cases) {
    Outcome help = Run(c.env, "help service-broker");
    EXPECT_EQ(help.status, 0);
    // The newlines on both sides make the heading a line of its own, so the same word inside
    // another line doesn't count. Punctuation is part of the match, such as the French space
    // before the colon.
    EXPECT_NE(help.out.find(std::string("\n") + c.heading + "\n"), std::string::npos) << c.env << "\n"
                                                                                      << help.out;
    EXPECT_NE(help.out.find(std::string("service-broker - ") + c.description + "\n"), std::string::npos)
        << c.env << "\n"
        << help.out;
  }
}

TEST_F(LocaleE2ETest, HostLocaleWinsAndFallsBackWhenThePluginHasNoSuchCatalog) {
  struct Case {
    const char* host;
    const char* description;
  };
  const Case cases[] = {
      {"fr_FR", "Afficher les informations du courtier de services indiqué"},
      // The plug-in's Japanese catalog is ja_JA: ja_JP goes through the language.
      {"ja_JP", "指定したサービス・ブローカーの情報を表示します"},
      {"zh_TW", "檢視指定服務分配管理系統的資訊"},
      // No catalog for the host's locale at all: the system's locale.
      {"xx_YY", "Informationen zum angegebenen Service-Broker anzeigen"},
  };
  for (const Case& c : cases) {
    HostLocale(c.host);
    // The system locale is German in each round, so a German description means the host's locale
    // was passed over. That is expected for xx_YY and would be a failure for the other three.
    Outcome help = Run("LANG=de_DE.UTF-8", "help service-broker");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(std::string("service-broker - ") + c.description + "\n"), std::string::npos)
        << c.host << "\n"
        << help.out;
  }
}

TEST_F(LocaleE2ETest, FrameworkTextsFollowTheHostLocaleDuringACommandRun) {
  struct Case {
    const char* host;
    const char* out;
  };
  const Case cases[] = {
      // Framework catalog ja_JP for the banner; plug-in catalog ja_JA for the guard's message.
      {"ja_JP",
       "失敗\nAPI エンドポイントが設定されていません。'sk api' "
       "を使用してエンドポイントを設定してください。\n\n"},
      {"xx_YY", "FAILED\nNo API endpoint set. Use 'sk api' to set an endpoint.\n\n"},
  };
  for (const Case& c : cases) {
    HostLocale(c.host);
    // The entry ID makes the argument list complete, so the run fails on the missing endpoint.
    // Colour is off because the output is compared byte for byte, and no LANG is set, so xx_YY has
    // no system locale to fall back on and ends in English.
    Outcome run = Run("SKYLOFT_COLOR=false", "reload-from-cf some-id");
    EXPECT_EQ(run.status, 1) << c.host;
    EXPECT_EQ(run.out, c.out) << c.host;
  }
}

TEST_F(LocaleE2ETest, DamagedHostFileDoesNotStopTheProgram) {
  support::WriteFile(home_.Path(".skyloft/config.json"), "{ not json");
  // With the host file unreadable as JSON, the locale comes from LANG, just as if the host had
  // named none; the Italian description proves it.
  Outcome metadata = Run("LANG=it_IT.UTF-8", "SendMetadata");
  EXPECT_EQ(metadata.status, 0);
  EXPECT_NE(metadata.out.find("\"Description\":\"Eliminare il broker di servizi specificato\""),
            std::string::npos)
      << metadata.out;
}

}  // namespace
