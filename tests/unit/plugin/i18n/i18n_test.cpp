/*
 * Checks the path from a locale name to a translated text: the rules that map a name to a
 * supported catalog, the choice Init makes between the host's locale and the detected one, and the
 * reading of locale variables that feeds detection. Expected texts are read straight from the
 * embedded catalogs instead of being written out here, so rewording a translation does not break
 * the selection tests. SetT changes the function behind T, which outlives the test that installs
 * it.
 */
#include "plugin/i18n/i18n.h"

#include "plugin/i18n/detection/detection.h"
#include "plugin/resources/resources.h"
#include "support/fake_config_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace plugin::i18n {
namespace {

// Locale and language are given separately, so a case can pair an unsupported locale with a
// language that still has a default catalog.
class FakeDetector : public detection::Detector {
 public:
  FakeDetector(std::string locale, std::string language)
      : locale_(std::move(locale)), language_(std::move(language)) {}
  std::string DetectLanguage() override { return language_; }
  std::string DetectLocale() override { return locale_; }

 private:
  std::string locale_, language_;
};

// A text that differs in every catalog, so the translation tells the catalog apart.
constexpr const char* kProbe = "Delete the specified service broker";

// Looks a text up without going through Init, which keeps the expected value independent of the
// code being tested. A missing catalog or entry comes back as a marker text, so the comparison
// fails with a readable reason.
std::string CatalogText(const std::string& locale, const std::string& id) {
  auto bytes = resources::Asset("plugin/i18n/resources/" + locale + ".all.json");
  if (!bytes) return "<no catalog " + locale + ">";
  for (const auto& entry : nlohmann::json::parse(*bytes)) {
    if (entry.at("id") == id) return entry.at("translation").get<std::string>();
  }
  return "<no entry>";
}

TEST(LocaleRulesTest, SupportedLocaleAndLanguageDefaults) {
  const std::map<std::string, std::string> supported = {
      {"fr-FR", "fr_FR"},
      {"FR_fr", "fr_FR"},
      {"zh-Hans", "zh_Hans"},
      {"zh-TW", "zh_Hant"},
      {"zh-HK", "zh_Hant"},
      {"zh-CN", "zh_Hans"},
      {"zh-SG", "zh_Hans"},
      {"ja-JP", ""},
      {"zh-Hant-TW", ""},
      {"pt-PT", ""},
      {"", ""},
  };
  for (const auto& [in, want] : supported) EXPECT_EQ(supportedLocale(in), want) << in;
  // Only the first hyphen becomes an underscore. The result "zh_hant-tw" therefore equals no
  // supported name, which is why zh-Hant-TW maps to nothing in the table above.
  EXPECT_EQ(normailizeLocale("zh-Hant-TW"), "zh_hant-tw");

  // The language must match whole, though in either case: "DE" gives de_DE, but "deu" is not cut
  // down to "de".
  const std::map<std::string, std::string> languages = {
      {"zh", "zh_Hans"}, {"ja", "ja_JA"}, {"pt", "pt_BR"}, {"DE", "de_DE"},
      {"en", "en_US"},   {"xx", ""},      {"deu", ""},     {"", ""},
  };
  for (const auto& [in, want] : languages) EXPECT_EQ(defaultLocaleForLang(in), want) << in;
}

TEST(InitTest, ChoosesTheCatalogFromHostLocaleThenDetection) {
  struct Case {
    std::string host, detected_locale, detected_language, catalog;
  };
  const Case cases[] = {
      {"", "zh-TW", "zh", "zh_Hant"},
      {"", "zh-SG", "zh", "zh_Hans"},
      {"", "ja-JP", "ja", "ja_JA"},         // ja_jp is not supported, the language ja is
      {"", "zh-Hant-TW", "zh", "zh_Hans"},  // matches nothing, the language zh gives zh_Hans
      {"", "de-DE", "de", "de_DE"},
      {"", "", "", "en_US"},  // nothing detected
      {"", "xx-YY", "xx", "en_US"},
      {"fr_FR", "de-DE", "de", "fr_FR"},  // the host's locale wins
      {"zh_Hant", "", "", "zh_Hant"},
      // Host locales without a catalog of that exact name: the same rules, then detection.
      {"ja_JP", "de-DE", "de", "ja_JA"},
      {"fr_fr", "", "", "fr_FR"},
      {"pt_PT", "", "", "pt_BR"},
      {"zh_TW", "", "", "zh_Hant"},
      {"xx_YY", "ko-KR", "ko", "ko_KR"},
      {"xx_YY", "", "", "en_US"},
  };
  for (const Case& c : cases) {
    support::FakeConfigReader config(c.host);
    FakeDetector detector(c.detected_locale, c.detected_language);
    sdk::i18n::TranslateFunc t = Init(config, detector);
    EXPECT_EQ(t(kProbe, {}), CatalogText(c.catalog, kProbe))
        << "host=" << c.host << " detected=" << c.detected_locale << " want " << c.catalog;
  }
}

TEST(InitTest, TranslationsFillPlaceholders) {
  auto de = InitWithLocale("de_DE");
  ASSERT_TRUE(de.has_value());
  std::string text =
      (*de)("Service broker '{{.ServiceBrokerName}}' was deleted.", {{"ServiceBrokerName", "b1"}});
  EXPECT_NE(text.find("'b1'"), std::string::npos) << text;
  EXPECT_EQ(text.find("{{"), std::string::npos) << text;
  // The English id with its placeholder filled would also pass the two checks above, so this one
  // proves that a German text was used.
  EXPECT_NE(text, "Service broker 'b1' was deleted.");

  // InitWithLocale takes the name as it stands and applies no fallback rules. The Japanese catalog
  // is called ja_JA, so ja_JP fails here although Init accepts it as a host locale.
  auto missing = InitWithLocale("ja_JP");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error()->Error(), "Asset plugin/i18n/resources/ja_JP.all.json not found");
}

TEST(InitTest, SetTInstallsThePluginFunction) {
  SetT(*InitWithLocale("es_ES"));
  EXPECT_EQ(T(kProbe), CatalogText("es_ES", kProbe));
  // In the English catalog this text translates to its own id. Ending on en_US also leaves T in
  // English for whatever runs next in the process.
  SetT(*InitWithLocale("en_US"));
  EXPECT_EQ(T(kProbe), kProbe);
}

TEST(SystemLocaleDetectorTest, ReadsTheLocaleVariablesInOrderThenTheSystemNames) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string locale, language;
    std::vector<std::string> system_names = {};
  };
  // LC_ALL outranks LC_MESSAGES, which outranks LANG, and anything from "." or "@" on is dropped.
  // The first variable that is not empty decides: LC_ALL=C ends the search with no locale, even
  // when LANG or the system names offer one.
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE", "de"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR@euro"}}, "fr-FR", "fr"},
      {{{"LANG", "en_US"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "zh_TW.UTF-8"}}, "zh-TW", "zh"},
      {{{"LANG", "de_DE"}, {"LC_ALL", ""}}, "de-DE", "de"},  // an empty variable is skipped
      {{{"LANG", "de_DE"}, {"LC_ALL", "C"}}, "", ""},        // C and POSIX name no language
      {{{"LANG", "POSIX"}}, "", ""},
      {{{"LANG", "C.UTF-8"}}, "", ""},
      {{{"LANG", "ja"}}, "ja", "ja"},
      {{}, "", ""},
      // Without a variable the system's first name counts (user default, then system default).
      {{}, "pt-BR", "pt", {"pt-BR", "en-US"}},
      {{}, "en-US", "en", {"", "en-US"}},
      {{{"LANG", "de_DE"}}, "de-DE", "de", {"pt-BR"}},
      {{{"LANG", "C"}}, "", "", {"pt-BR"}},
  };
  for (const Case& c : cases) {
    // An unset variable gives nullopt and an empty one gives "", so both kinds of absence reach
    // the detector. The lambdas refer to the current case, which outlives the detector.
    detection::SystemLocaleDetector detector([&](std::string_view name) -> std::optional<std::string> {
      auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    }, [&] { return c.system_names; });
    EXPECT_EQ(detector.DetectLocale(), c.locale);
    EXPECT_EQ(detector.DetectLanguage(), c.language);
  }
}

}  // namespace
}  // namespace plugin::i18n
