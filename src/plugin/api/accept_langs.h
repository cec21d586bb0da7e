#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plugin::api {

// The language tags of a language list, the way the translation facility
// reads one: the text is cut at ',', ';' and '.', each piece trimmed; a piece
// survives when the facility knows plural rules for it or for a shorter form
// of it (its last "-" part cut off, repeatedly); survivors are lower-cased
// with '_' as '-'. Repeats are dropped when the text held a separator. A text
// without a separator is taken whole, untrimmed.
// So "en_US.UTF-8" gives en-us, and "en-US,fr;q=0.8" gives en-us and fr.
std::vector<std::string> parseLanguageTags(std::string_view text);

// The values of the Accept-Language header, from the host's locale, the
// system's locale (IETF form; empty when unknown) and "en_US", in that order:
// each tag followed by its shorter prefixes (zh-hant-tw, zh-hant, zh), every
// tag only the first time it is met.
std::vector<std::string> acceptLangs(std::string_view host_locale, std::string_view system_locale);

}  // namespace plugin::api
