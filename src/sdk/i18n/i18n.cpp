/*
 * Chooses the translation function that T calls and loads the catalogs behind it. Until Init or
 * SetT installs another, T fills the id itself, which is the English text. Tfunc loads English
 * first, then goes through the requested locales in order, shortening each tag until a stored
 * catalog matches. The current function and the set of loaded paths are process-wide and have no
 * lock, so they are to be changed during start-up only.
 */
#include "sdk/i18n/i18n.h"

#include "sdk/common/strings/strings.h"
#include "sdk/i18n/translations.h"
#include "sdk/platform/console.h"
#include "sdk/platform/files.h"
#include "sdk/resources/resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace sdk::i18n {
namespace {

constexpr const char* kDefaultLocale = "en_US";
constexpr const char* kResourcePath = "i18n/resources/";

// A function-local static is built at first use, so T also works when called before Init.
TranslateFunc& Current() {
  static TranslateFunc fn = [](std::string_view id, const common::TemplateArgs& args) {
    return common::Fill(id, args);
  };
  return fn;
}

// Catalog paths already in the store. The store is shared with the plug-in's
// catalogs, so a tag being present does not mean this catalog is.
std::set<std::string>& Loaded() {
  static std::set<std::string> loaded;
  return loaded;
}

[[noreturn]] void Stop(const std::string& message) {
  platform::WriteAll(platform::kStderr, message + "\n");
  std::exit(1);
}

TranslateFunc English() {
  loadAsset(std::string(kResourcePath) + kDefaultLocale + ".all.json");
  return TranslationFunc(normalizeLocale(kDefaultLocale));
}

}  // namespace

std::string T(std::string_view id, const common::TemplateArgs& args) { return Current()(id, args); }

void SetT(TranslateFunc fn) { Current() = std::move(fn); }

void Init() { SetT(Tfunc({kDefaultLocale})); }

std::string normalizeLocale(std::string_view locale) {
  std::string out = common::strings::ToLower(locale);
  std::ranges::replace(out, '_', '-');
  return out;
}

std::map<std::string, std::string> supportedLocales() {
  std::map<std::string, std::string> locales;
  // If two paths give the same tag, the later one in AssetNames replaces the earlier.
  for (const std::string& path : resources::AssetNames()) locales[LocaleTagOfFile(path)] = path;
  return locales;
}

void loadAsset(const std::string& path) {
  if (Loaded().contains(path)) return;
  const resources::EmbeddedFile* file = resources::FindEmbedded(resources::StoredFiles(), path);
  // Stop never returns, so file is not null below this check.
  if (file == nullptr)
    Stop("Could not load asset '" + path + "': " + resources::Asset(path).error()->Error());
  if (common::Error err = LoadEmbeddedCatalog(LocaleTagOfFile(path), *file)) {
    Stop("Could not load translations '" + path + "': " + err->Error());
  }
  // Reached only after a successful load, since a failure has already ended the process.
  Loaded().insert(path);
}

TranslateFunc Tfunc(const std::vector<std::string>& locales) {
  // English is loaded even when another locale is chosen later, so a missing English catalog stops
  // the process here.
  TranslateFunc fallback = English();
  // Built at the first locale to look up: a run without one (the usual
  // case) spares it.
  std::optional<std::map<std::string, std::string>> supportedOnce;
  for (const std::string& locale : locales) {
    if (locale.empty()) continue;
    // Only this exact spelling stops here; "en-US" goes through the lookup below.
    if (locale == kDefaultLocale) return fallback;
    if (!supportedOnce) supportedOnce = supportedLocales();
    const std::map<std::string, std::string>& supported = *supportedOnce;
    std::string tag = normalizeLocale(locale);
    // These regions are mapped to a script first. Otherwise zh-tw would be shortened to zh and
    // take the first zh key in map order, where zh-hans sorts before zh-hant.
    if (tag == "zh-cn" || tag == "zh-sg") tag = "zh-hans";
    if (tag == "zh-hk" || tag == "zh-tw") tag = "zh-hant";
    // Prefixes at hyphens, longest first: zh-hans-cn, zh-hans, zh.
    for (std::string prefix = tag; !prefix.empty();) {
      for (const auto& [key, path] : supported) {
        // The wanted prefix may be shorter than the key: en-gb matches nothing as a whole, is cut
        // to en, and then finds en-us.
        if (key.starts_with(prefix)) {
          loadAsset(path);
          // Bound to the catalog's own key, not the requested tag, because loadAsset stores the
          // entries under that key.
          return TranslationFunc(key);
        }
      }
      size_t hyphen = prefix.rfind('-');
      // With no hyphen left the prefix becomes empty, which ends the loop and moves on to the next
      // locale.
      prefix = hyphen == std::string::npos ? std::string() : prefix.substr(0, hyphen);
    }
  }
  return fallback;
}

}  // namespace sdk::i18n
