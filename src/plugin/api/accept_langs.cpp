/*
 * Turns locale settings into an ordered list of language tags without repeats. acceptLangs takes
 * its candidates in order of preference, has parseLanguageTags cut each into normalised tags, and
 * adds every tag with its shorter forms. A piece gets through only if hasPluralRules finds it, or
 * a shortened form of it, in the sorted table.
 */
#include "plugin/api/accept_langs.h"

#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include <algorithm>
#include <iterator>

namespace plugin::api {
namespace {

// Languages (and the one regional form) that have plural rules of their own,
// sorted for binary search.
constexpr std::string_view kPluralLanguages[] = {
    "af",  "ak",   "am",  "ar",  "ars", "as",  "asa", "ast", "az",  "be",  "bem", "bez",   "bg",  "bh",
    "bm",  "bn",   "bo",  "br",  "brx", "bs",  "ca",  "ce",  "cgg", "chr", "ckb", "cs",    "cy",  "da",
    "de",  "dsb",  "dv",  "dz",  "ee",  "el",  "en",  "eo",  "es",  "et",  "eu",  "fa",    "ff",  "fi",
    "fil", "fo",   "fr",  "fur", "fy",  "ga",  "gd",  "gl",  "gsw", "gu",  "guw", "gv",    "ha",  "haw",
    "he",  "hi",   "hr",  "hsb", "hu",  "hy",  "id",  "ig",  "ii",  "in",  "is",  "it",    "iu",  "iw",
    "ja",  "jbo",  "jgo", "ji",  "jmc", "jv",  "jw",  "ka",  "kab", "kaj", "kcg", "kde",   "kea", "kk",
    "kkj", "kl",   "km",  "kn",  "ko",  "ks",  "ksb", "ksh", "ku",  "kw",  "ky",  "lag",   "lb",  "lg",
    "lkt", "ln",   "lo",  "lt",  "lv",  "mas", "mg",  "mgo", "mk",  "ml",  "mn",  "mo",    "mr",  "ms",
    "mt",  "my",   "nah", "naq", "nb",  "nd",  "ne",  "nl",  "nn",  "nnh", "no",  "nqo",   "nr",  "nso",
    "ny",  "nyn",  "om",  "or",  "os",  "pa",  "pap", "pl",  "prg", "ps",  "pt",  "pt-pt", "rm",  "ro",
    "rof", "root", "ru",  "rwk", "sah", "saq", "sdh", "se",  "seh", "ses", "sg",  "sh",    "shi", "si",
    "sk",  "sl",   "sma", "smi", "smj", "smn", "sms", "sn",  "so",  "sq",  "sr",  "ss",    "ssy", "st",
    "sv",  "sw",   "syr", "ta",  "te",  "teo", "th",  "ti",  "tig", "tk",  "tl",  "tn",    "to",  "tr",
    "ts",  "tzm",  "ug",  "uk",  "ur",  "uz",  "ve",  "vi",  "vo",  "vun", "wa",  "wae",   "wo",  "xh",
    "xog", "yi",   "yo",  "yue", "zh",  "zu",
};

bool hasPluralRules(std::string_view tag) {
  // The table holds lower-case tags with '-', so the text is normalised before the search. Parts
  // are then cut from the end until something matches: "de_AT" becomes "de-at", which is not
  // listed, then "de", which is. Empty text gives false.
  std::string t = sdk::i18n::normalizeLocale(tag);
  while (!t.empty()) {
    if (std::binary_search(std::begin(kPluralLanguages), std::end(kPluralLanguages), std::string_view(t)))
      return true;
    size_t dash = t.rfind('-');
    if (dash == std::string::npos) break;
    t.resize(dash);
  }
  return false;
}

void appendOnce(std::vector<std::string>& out, std::string tag) {
  if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
}

}  // namespace

std::vector<std::string> parseLanguageTags(std::string_view text) {
  std::vector<std::string> tags;
  if (text.find_first_of(",;.") == std::string_view::npos) {
    if (hasPluralRules(text)) tags.push_back(sdk::i18n::normalizeLocale(text));
    return tags;
  }
  size_t start = 0;
  // The bound is inclusive so that text ending in a separator yields one last empty piece, which
  // the plural check rejects. "en-US,fr;q=0.8" is cut into "en-US", "fr", "q=0" and "8"; the last
  // two match no language and drop out, so weights have no influence on the order.
  while (start <= text.size()) {
    size_t end = text.find_first_of(",;.", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = sdk::common::strings::TrimSpace(text.substr(start, end - start));
    if (hasPluralRules(piece)) appendOnce(tags, sdk::i18n::normalizeLocale(piece));
    start = end + 1;
  }
  return tags;
}

std::vector<std::string> acceptLangs(std::string_view host_locale, std::string_view system_locale) {
  std::vector<std::string> result;
  for (std::string_view candidate : {host_locale, system_locale, std::string_view("en_US")}) {
    if (candidate.empty()) continue;
    for (const std::string& tag : parseLanguageTags(candidate)) {
      std::vector<std::string> prefixes;
      for (size_t dash = tag.find('-'); dash != std::string::npos; dash = tag.find('-', dash + 1))
        prefixes.push_back(tag.substr(0, dash));
      prefixes.push_back(tag);
      // A prefix sorts before any longer text that starts with it, so walking backwards puts the
      // most specific form first. Hosts "fr_CA" and system "fr-FR" give fr-ca, fr, fr-fr, en-us,
      // en: the second fr is dropped, which leaves the general form ahead of fr-fr.
      std::sort(prefixes.begin(), prefixes.end());
      for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) appendOnce(result, *it);
    }
  }
  return result;
}

}  // namespace plugin::api
