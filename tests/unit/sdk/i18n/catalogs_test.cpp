// Every stored catalog of both sides holds exactly the English catalog's
// message ids, and every translation keeps its id's placeholders.

#include "plugin/resources/resources.h"
#include "sdk/i18n/translations.h"
#include "sdk/resources/resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using Catalog = std::map<std::string, std::string>;

Catalog Parse(const std::string& bytes) {
  Catalog catalog;
  for (const auto& entry : nlohmann::json::parse(bytes)) {
    catalog[entry.at("id").get<std::string>()] = entry.at("translation").get<std::string>();
  }
  return catalog;
}

// Every "{{ .Name }}" in the text, as written: "{{", white space, '.', one
// or more letters, digits or underscores, white space, "}}".
std::multiset<std::string> Placeholders(const std::string& text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  auto word = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  std::multiset<std::string> found;
  for (size_t begin = text.find("{{"); begin != std::string::npos; begin = text.find("{{", begin + 1)) {
    size_t i = begin + 2;
    while (i < text.size() && space(text[i])) ++i;
    if (i == text.size() || text[i] != '.') continue;
    const size_t name = ++i;
    while (i < text.size() && word(text[i])) ++i;
    if (i == name) continue;
    while (i < text.size() && space(text[i])) ++i;
    if (text.compare(i, 2, "}}") != 0) continue;
    found.insert(text.substr(begin, i + 2 - begin));
    begin = i + 1;
  }
  return found;
}

struct Side {
  const char* name;
  std::string prefix;
  std::vector<std::string> locales;
  std::vector<std::string> (*names)();
  sdk::common::Result<std::string> (*asset)(std::string_view);
  std::span<const sdk::resources::EmbeddedFile> (*stored)();
};

std::vector<Side> Sides() {
  return {
      {"framework",
       "i18n/resources/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"},
       sdk::resources::AssetNames,
       sdk::resources::Asset,
       sdk::resources::StoredFiles},
      {"plug-in",
       "plugin/i18n/resources/",
       {"de_DE", "en_US", "es_ES", "fr_FR", "it_IT", "ja_JA", "ko_KR", "pt_BR", "zh_Hans", "zh_Hant"},
       plugin::resources::AssetNames,
       plugin::resources::Asset,
       plugin::resources::StoredFiles},
  };
}

TEST(CatalogsTest, TenLocalesStoredUnderTheirNames) {
  for (const Side& side : Sides()) {
    std::set<std::string> want;
    for (const auto& l : side.locales) want.insert(side.prefix + l + ".all.json");
    std::vector<std::string> names = side.names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want) << side.name;
  }
}

TEST(CatalogsTest, EveryCatalogHasTheEnglishIdsAndKeepsPlaceholders) {
  for (const Side& side : Sides()) {
    auto english_bytes = side.asset(side.prefix + "en_US.all.json");
    ASSERT_TRUE(english_bytes.has_value()) << side.name;
    const Catalog english = Parse(*english_bytes);
    ASSERT_FALSE(english.empty());
    for (const auto& [id, text] : english) EXPECT_EQ(id, text) << "English is the identity";

    for (const std::string& locale : side.locales) {
      auto bytes = side.asset(side.prefix + locale + ".all.json");
      ASSERT_TRUE(bytes.has_value()) << locale;
      const Catalog catalog = Parse(*bytes);
      std::set<std::string> ids, english_ids;
      for (const auto& e : catalog) ids.insert(e.first);
      for (const auto& e : english) english_ids.insert(e.first);
      EXPECT_EQ(ids, english_ids) << side.name << " " << locale;
      size_t translated = 0;
      for (const auto& [id, text] : catalog) {
        EXPECT_FALSE(text.empty()) << locale << ": " << id;
        EXPECT_EQ(Placeholders(text), Placeholders(id)) << locale << ": " << id << " -> " << text;
        if (text != id) ++translated;
        // The command line of a usage text stays as it is; only the explanation is translated.
        if (id.starts_with("skyloft catalog ")) {
          EXPECT_EQ(text.substr(0, text.find('\n')), id.substr(0, id.find('\n'))) << locale << ": " << text;
        }
      }
      if (locale != "en_US") {
        EXPECT_GT(translated, catalog.size() / 2) << side.name << " " << locale;
      }
    }
  }
}

// The tables built into the executable hold exactly what the stored JSON
// says (non-ASCII texts, quotes and newlines included), sorted for lookup.
TEST(CatalogsTest, BuiltInTablesMatchTheStoredJson) {
  for (const Side& side : Sides()) {
    for (const sdk::resources::EmbeddedFile& file : side.stored()) {
      auto bytes = side.asset(file.name);
      ASSERT_TRUE(bytes.has_value()) << file.name;
      ASSERT_NE(file.table.entries, nullptr) << file.name;
      Catalog table;
      std::vector<std::string_view> ids;
      for (size_t i = 0; i < file.table.count; ++i) {
        table[std::string(file.table.Id(i))] = std::string(file.table.Translation(i));
        ids.push_back(file.table.Id(i));
      }
      EXPECT_EQ(table, Parse(*bytes)) << file.name;
      EXPECT_TRUE(std::ranges::is_sorted(ids)) << file.name;
    }
  }
}

// Catalogs of one tag stack in load order: a later table or parsed catalog
// wins over an earlier one, and ids absent from all come back unchanged.
TEST(CatalogsTest, TablesAndParsedCatalogsStackInLoadOrder) {
  static constexpr char kBaseText[] = "Abase aBbase bCbase c";
  static constexpr sdk::resources::CatalogEntry kBaseEntries[] = {{0, 1, 1, 6}, {7, 1, 8, 6}, {14, 1, 15, 6}};
  static constexpr char kOverText[] = "Bover bD";
  static constexpr sdk::resources::CatalogEntry kOverEntries[] = {{0, 1, 1, 6}, {7, 1, 8, 0}};
  const sdk::resources::CatalogTable kBase{kBaseText, kBaseEntries, 3};
  const sdk::resources::CatalogTable kOver{kOverText, kOverEntries, 2};
  sdk::i18n::UseCatalogTable("xx-layers", kBase);
  sdk::i18n::UseCatalogTable("xx-layers", kOver);
  ASSERT_EQ(sdk::i18n::LoadCatalog("xx-layers", R"([{"id": "C", "translation": "parsed {{.N}}"}])"), nullptr);
  // Adding a table again does not move it above the parsed catalog.
  sdk::i18n::UseCatalogTable("xx-layers", kBase);
  auto t = sdk::i18n::TranslationFunc("xx-layers");
  EXPECT_EQ(t("A", {}), "base a");
  EXPECT_EQ(t("B", {}), "over b");
  EXPECT_EQ(t("C", {{"N", "1"}}), "parsed 1");
  EXPECT_EQ(t("D", {}), "D");
  EXPECT_EQ(t("E {{.N}}", {{"N", "1"}}), "E {{.N}}");
}

}  // namespace
