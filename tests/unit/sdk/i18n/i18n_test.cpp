/*
 * Checks how message ids become translated text, from loading a catalog to choosing one for a list
 * of locales. Some tests load small catalogs under made-up tags, so their entries stay apart from
 * the stored languages; the others use the stored catalogs. Tfunc and TranslationFunc return a
 * function that takes an id and its arguments. T goes through one function shared by the whole
 * process, which SetT and Init replace.
 */
#include "sdk/i18n/i18n.h"

#include "sdk/i18n/translations.h"
#include "sdk/resources/embedded.h"
#include "sdk/resources/resources.h"

#include <gtest/gtest.h>

namespace sdk::i18n {
namespace {

TEST(TranslateTest, FillsTemplatesAndFallsBackToTheId) {
  // LoadCatalog returns a null error on success; stopping here otherwise keeps the lookups below
  // from failing for a misleading reason.
  ASSERT_EQ(LoadCatalog("xx-test", R"([
    {"id": "Hello {{.Name}}", "translation": "Hallo {{.Name}}, {{.Other}}"},
    {"id": "Plain", "translation": "Schlicht 100%"},
    {"id": "Blank", "translation": ""}
  ])"),
            nullptr);
  TranslateFunc t = TranslationFunc("xx-test");
  // The translation may use a placeholder that the id lacks. Other has no argument here, so it is
  // filled with "<no value>" rather than left as a template.
  EXPECT_EQ(t("Hello {{.Name}}", {{"Name", "Ann"}}), "Hallo Ann, <no value>");
  EXPECT_EQ(t("Hello {{.Name}}", {}), "Hallo <no value>, <no value>");
  EXPECT_EQ(t("Plain", {{"Name", "Ann"}}), "Schlicht 100%");
  // An empty translation counts as none, so the id is shown instead of a blank message.
  EXPECT_EQ(t("Blank", {}), "Blank");
  // An id missing from the catalog comes back unchanged, placeholders included.
  EXPECT_EQ(t("Missing {{.Name}}", {{"Name", "Ann"}}), "Missing {{.Name}}");
  EXPECT_EQ(Translate("no-such-tag", "Missing {{.Name}}", {{"Name", "Ann"}}), "Missing {{.Name}}");
}

TEST(TranslateTest, RejectsCatalogsThatAreNotArraysOfEntries) {
  // The three inputs fail at different points: valid JSON that is not an array, an entry without
  // an id, and text that is not JSON.
  EXPECT_NE(LoadCatalog("xx-bad", "{}"), nullptr);
  EXPECT_NE(LoadCatalog("xx-bad", "[{\"translation\": \"x\"}]"), nullptr);
  EXPECT_NE(LoadCatalog("xx-bad", "not json"), nullptr);
}

TEST(LocaleTagTest, FromFileNames) {
  EXPECT_EQ(LocaleTagOfFile("i18n/resources/fr_FR.all.json"), "fr-fr");
  EXPECT_EQ(LocaleTagOfFile("zh_Hans.all.json"), "zh-hans");
  // Backslashes separate folders as well. The tag follows the file name as it is, so ja_JA becomes
  // "ja-ja", not "ja-jp".
  EXPECT_EQ(LocaleTagOfFile("plugin\\i18n\\resources\\ja_JA.all.json"), "ja-ja");
  EXPECT_EQ(normalizeLocale("zh_Hant_TW"), "zh-hant-tw");
}

TEST(AssetTest, StoredNamesAndErrors) {
  auto english = resources::Asset("i18n/resources/en_US.all.json");
  ASSERT_TRUE(english.has_value());
  EXPECT_NE(english->find("\"FAILED\""), std::string::npos);
  EXPECT_TRUE(resources::Asset("i18n\\resources\\en_US.all.json").has_value());

  auto missing = resources::Asset("i18n\\resources\\xx.all.json");
  ASSERT_FALSE(missing.has_value());
  // The error repeats the name as the caller wrote it, with backslashes, although lookup treats
  // both separators alike.
  EXPECT_EQ(missing.error()->Error(), "Asset i18n\\resources\\xx.all.json not found");
  EXPECT_FALSE(resources::Asset("I18N/resources/en_US.all.json").has_value());

  const unsigned char damaged[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02};
  const resources::EmbeddedFile files[] = {{"a/b.all.json", damaged, sizeof(damaged)}};
  // The entry is found, but its bytes cannot be read. The message then holds both names: the
  // requested one with a backslash and the stored one with a slash.
  auto broken = resources::ReadEmbedded(files, "a\\b.all.json");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(
      broken.error()->Error().starts_with("Asset a\\b.all.json can't read by error: Read \"a/b.all.json\": "))
      << broken.error()->Error();

  std::map<std::string, std::string> supported = supportedLocales();
  EXPECT_EQ(supported.size(), 10u);
  // Indexing a map adds a key that is not there, so the size is checked before these lookups.
  EXPECT_EQ(supported["ja-jp"], "i18n/resources/ja_JP.all.json");
  EXPECT_EQ(supported["zh-hant"], "i18n/resources/zh_Hant.all.json");
}

TEST(TfuncTest, ChoosesTheCatalogOfTheFirstMatchingLocale) {
  struct Case {
    std::vector<std::string> locales;
    const char* failed;  // the expected translation of "FAILED"
  };
  const Case cases[] = {
      {{"fr_FR"}, "ÉCHEC"},
      {{"ja_JP"}, "失敗"},
      {{"de-DE"}, "FEHLGESCHLAGEN"},
      {{"de"}, "FEHLGESCHLAGEN"},
      {{"DE_AT"}, "FEHLGESCHLAGEN"},  // no de-at catalog: its language de matches
      {{"zh_CN"}, "失败"},            // regional forms map to the script catalogs
      {{"zh-SG"}, "失败"},
      {{"zh_TW"}, "失敗"},
      {{"zh_HK"}, "失敗"},
      {{"zh_Hans_CN"}, "失败"},
      {{"zh"}, "失败"},  // several keys start with zh: the first in order
      {{"pt_PT"}, "FALHOU"},
      {{"en_US"}, "FAILED"},
      {{"en_GB"}, "FAILED"},
      {{"xx_YY"}, "FAILED"},  // nothing matches: English
      {{""}, "FAILED"},
      {{}, "FAILED"},
      {{"", "xx", "it_IT"}, "NON RIUSCITO"},  // empty and unknown entries are skipped
      {{"en_US", "it_IT"}, "FAILED"},         // en_US stops the search
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep empty entries visible in a failure: the list of "", "xx" and "it_IT" shows as
    // "[][xx][it_IT]", and an empty list as nothing.
    for (const auto& l : c.locales) shown += "[" + l + "]";
    EXPECT_EQ(Tfunc(c.locales)("FAILED", {}), c.failed) << shown;
  }
}

TEST(TfuncTest, TranslatesWithArguments) {
  TranslateFunc de = Tfunc({"de_DE"});
  EXPECT_EQ(de("Please enter a number between 1 to {{.Count}}.", {{"Count", "3"}}),
            "Geben Sie eine Zahl zwischen 1 und 3 ein.");
  EXPECT_EQ(de("Not in any catalog {{.X}}", {{"X", "1"}}), "Not in any catalog {{.X}}");
}

TEST(FrameworkInitTest, SetsTheFrameworkFunctionToEnglish) {
  // French goes in first, so that the English result after Init can only come from Init replacing
  // the function.
  SetT(Tfunc({"fr_FR"}));
  EXPECT_EQ(T("FAILED"), "ÉCHEC");
  Init();
  EXPECT_EQ(T("FAILED"), "FAILED");
  // An id found in the English catalog still has its placeholders filled, unlike an id that is in
  // no catalog.
  EXPECT_EQ(T("Please enter a number between 1 to {{.Count}}.", {{"Count", "2"}}),
            "Please enter a number between 1 to 2.");
}

}  // namespace
}  // namespace sdk::i18n
