/*
 * Chooses a message catalog for the user, loads it and routes message lookups through it. Init
 * picks the locale and returns a translation function but does not install it; the caller hands it
 * to SetT, which replaces the one function that T calls. Until then T fills the placeholders of
 * the id itself.
 */
#include "plugin/i18n/i18n.h"

#include "plugin/resources/resources.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/translations.h"

namespace plugin::i18n {
namespace {

using sdk::i18n::TranslateFunc;

TranslateFunc& Current() {
  static TranslateFunc fn = [](std::string_view id, const sdk::common::TemplateArgs& args) {
    return sdk::common::Fill(id, args);
  };
  return fn;
}

// The language part of a locale text: before the first hyphen or
// underscore, after dropping an encoding suffix.
std::string LanguageOf(std::string_view locale) {
  size_t dot = locale.find('.');
  if (dot != std::string_view::npos) locale = locale.substr(0, dot);
  // A text without a separator is kept whole, because find_first_of then gives npos: "de_DE.UTF-8"
  // and "de" both give "de".
  return std::string(locale.substr(0, locale.find_first_of("-_")));
}

// The locale rules applied to one text: the text as a locale, then its language.
std::string ChooseLocale(std::string_view locale, std::string_view language) {
  // "ja_JP" matches no supported locale, so its language "ja" decides and gives "ja_JA".
  std::string chosen = supportedLocale(locale);
  if (chosen.empty()) chosen = defaultLocaleForLang(language);
  return chosen;
}

}  // namespace

std::string T(std::string_view id, const sdk::common::TemplateArgs& args) { return Current()(id, args); }

void SetT(TranslateFunc fn) { Current() = std::move(fn); }

std::string resourcePath() { return "plugin/i18n/resources"; }

std::string normailizeLocale(std::string_view locale) {
  std::string out(locale);
  size_t hyphen = out.find('-');
  if (hyphen != std::string::npos) out[hyphen] = '_';
  return sdk::common::strings::ToLower(out);
}

std::string supportedLocale(std::string_view detected) {
  std::string normalized = normailizeLocale(detected);
  for (std::string_view locale : SUPPORTED_LOCALES) {
    if (sdk::common::strings::ToLower(locale) == normalized) return std::string(locale);
  }
  // These regions have no catalog name of their own, so the loop above cannot match them: "zh-TW"
  // becomes "zh_tw" and gives "zh_Hant".
  if (normalized == "zh_cn" || normalized == "zh_sg") return "zh_Hans";
  if (normalized == "zh_hk" || normalized == "zh_tw") return "zh_Hant";
  return "";
}

std::string defaultLocaleForLang(std::string_view language) {
  std::string lang = sdk::common::strings::ToLower(language);
  if (lang.size() != 2) return "";
  for (std::string_view locale : SUPPORTED_LOCALES) {
    if (locale.substr(0, 2) == lang) return std::string(locale);
  }
  return "";
}

sdk::common::Error loadFromAsset(const std::string& locale) {
  std::string file = locale + ".all.json";
  const std::string path = resourcePath() + "/" + file;
  const sdk::resources::EmbeddedFile* stored = sdk::resources::FindEmbedded(resources::StoredFiles(), path);
  // Asset is asked for the same absent path only to obtain its error.
  if (stored == nullptr) return resources::Asset(path).error();
  return sdk::i18n::LoadEmbeddedCatalog(sdk::i18n::LocaleTagOfFile(file), *stored);
}

sdk::common::Result<TranslateFunc> InitWithLocale(const std::string& locale) {
  // The catalog has to be in the store before the function for its tag is requested; both steps
  // derive the tag from the same file name.
  if (sdk::common::Error err = loadFromAsset(locale)) return sdk::common::Fail(err);
  return sdk::i18n::TranslationFunc(sdk::i18n::LocaleTagOfFile(locale + ".all.json"));
}

TranslateFunc Init(sdk::skyloft::configuration::core_config::Reader& config, detection::Detector& detector) {
  const std::string host = config.Locale();
  std::string chosen;
  if (!host.empty()) {
    // The exact name is tried first. "fr_fr" fails here, then the rules below turn it into
    // "fr_FR", which is loaded further down.
    if (auto fn = InitWithLocale(host)) return *fn;
    chosen = ChooseLocale(host, LanguageOf(host));
  }
  // Detection runs only when the host's locale is unset or led to no supported locale.
  if (chosen.empty()) chosen = ChooseLocale(detector.DetectLocale(), detector.DetectLanguage());
  if (chosen.empty()) chosen = "en_US";
  if (auto fn = InitWithLocale(chosen)) return *fn;
  // Only damaged stored data gets here: English ids are the English texts.
  return
      [](std::string_view id, const sdk::common::TemplateArgs& args) { return sdk::common::Fill(id, args); };
}

}  // namespace plugin::i18n
