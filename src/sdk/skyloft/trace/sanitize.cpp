#include "sdk/skyloft/trace/sanitize.h"

#include <array>
#include <optional>

// Every rule is a hand-written matcher that finds the leftmost match from a
// position on and never looks at a byte twice more than a constant number of
// times, so masking stays linear in the size of the dump. A byte outside a
// valid UTF-8 sequence is one character like any other: a header line or a
// value is masked whole whatever it holds.
namespace sdk::skyloft::trace {
namespace {

constexpr size_t npos = std::string_view::npos;

struct Match {
  size_t begin;
  size_t end;
  std::string replacement;
};

std::string Mask() { return std::string(kPrivateDataPlaceholder); }

// Copies `text` into `out` with every match that `next` finds from a
// position on replaced; without `out`, only tells whether there is one.
template <class Next>
bool ReplaceAll(std::string_view text, std::string* out, Next next) {
  std::optional<Match> match = next(size_t{0});
  if (!match || !out) return match.has_value();
  out->clear();
  out->reserve(text.size());
  size_t copied = 0;
  while (match) {
    out->append(text, copied, match->begin - copied);
    out->append(match->replacement);
    copied = match->end;
    match = next(copied);
  }
  out->append(text, copied);
  return true;
}

// The end of `word` (lower-case letters, '_' and '-') matched at text[pos]
// with letters in any case, or npos. Letters fold as in Unicode's simple case
// folding, where k also matches KELVIN SIGN and s LATIN SMALL LETTER LONG S.
size_t MatchFolded(std::string_view text, size_t pos, std::string_view word) {
  for (char w : word) {
    if (pos < text.size() && (w >= 'a' && w <= 'z' ? (text[pos] | 0x20) == w : text[pos] == w)) {
      ++pos;
      continue;
    }
    std::string_view other = w == 'k' ? "\xE2\x84\xAA" : w == 's' ? "\xC5\xBF" : "";
    if (other.empty() || !text.substr(pos).starts_with(other)) return npos;
    pos += other.size();
  }
  return pos;
}

// The white space of the masking rules: tab, line feed, form feed, carriage
// return and space (not the vertical tab).
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Header lines: the name as written, ": " and the mask in place of the rest of
// the line (a carriage return before the line feed included).
bool HeaderRule(std::string_view text, std::string* out) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "authorization", "proxy-authorization", "x-auth-token", "x-api-key", "cookie", "set-cookie"};
  return ReplaceAll(text, out, [text](size_t from) -> std::optional<Match> {
    auto next_line = [text](size_t pos) {
      const size_t feed = text.find('\n', pos);
      return feed == npos ? npos : feed + 1;
    };
    size_t line = from == 0 || text[from - 1] == '\n' ? from : next_line(from);
    for (; line < text.size(); line = next_line(line)) {
      for (std::string_view name : kNames) {
        size_t colon = MatchFolded(text, line, name);
        if (colon == npos || colon >= text.size() || text[colon] != ':') continue;
        size_t end = std::min(text.find('\n', colon), text.size());
        return Match{line, end, std::string(text.substr(line, colon - line)) + ": " + Mask()};
      }
    }
    return std::nullopt;
  });
}

// Form and query fields: the value of the field whose name ends right before
// the '=' at `eq` is masked. `name_start` gives where that name begins (at
// `from` or later), or npos when the text before `eq` is not such a name.
// A value with a '&' anywhere after it is masked up to that '&'; otherwise up
// to white space or the end of the text.
bool FormRule(std::string_view text, std::string* out,
              size_t (*name_start)(std::string_view, size_t, size_t)) {
  // The searches run forwards only, so one look-up of the next '&' serves
  // every match before it.
  size_t amp = 0;
  bool amp_known = false;
  return ReplaceAll(text, out, [&](size_t from) -> std::optional<Match> {
    for (size_t eq = text.find('=', from); eq != npos; eq = text.find('=', eq + 1)) {
      size_t begin = name_start(text, from, eq);
      if (begin == npos) continue;
      if (!amp_known || amp <= eq) {
        amp = text.find('&', eq + 1);
        amp_known = true;
      }
      std::string replacement = std::string(text.substr(begin, eq + 1 - begin)) + Mask();
      if (amp != npos) return Match{begin, amp + 1, replacement + "&"};
      size_t end = eq + 1;
      while (end < text.size() && !IsSpace(text[end])) ++end;
      return Match{begin, end, replacement};
    }
    return std::nullopt;
  });
}

template <const std::string_view& kName>
size_t LiteralName(std::string_view text, size_t from, size_t eq) {
  if (eq - from < kName.size() || text.substr(eq - kName.size(), kName.size()) != kName) return npos;
  return eq - kName.size();
}

constexpr std::string_view kPassword = "password";
constexpr std::string_view kRefreshToken = "refresh_token";

// apikey, api_key and api-key.
size_t APIKeyName(std::string_view text, size_t from, size_t eq) {
  if (eq - from < 6 || text.substr(eq - 3, 3) != "key") return npos;
  size_t api = eq - 6;
  if (text[eq - 4] == '_' || text[eq - 4] == '-') {
    if (eq - from < 7) return npos;
    api = eq - 7;
  }
  return text.substr(api, 3) == "api" ? api : npos;
}

// client_secret, uaa_client_secret and the like: the whole run of letters and
// underscores that ends in "secret".
size_t SecretName(std::string_view text, size_t from, size_t eq) {
  if (eq - from < 6 || text.substr(eq - 6, 6) != "secret") return npos;
  auto word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  size_t begin = eq - 6;
  while (begin > from && word(text[begin - 1])) --begin;
  return begin;
}

// Whether a JSON key names a secret: it holds token, password, apikey (also
// api_key, api-key), passcode or secret in any letter case.
bool SecretKey(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kWords = {"token",   "password", "apikey", "api_key",
                                                             "api-key", "passcode", "secret"};
  for (size_t i = 0; i < key.size(); ++i) {
    // Most bytes cannot start any of the words.
    const char first = static_cast<char>(key[i] | 0x20);
    if (first != 't' && first != 'p' && first != 'a' && first != 's' && key[i] != '\xC5') continue;
    for (std::string_view word : kWords) {
      if (MatchFolded(key, i, word) != npos) return true;
    }
  }
  return false;
}

// The end of a JSON string value whose first byte after the opening quote is
// text[i], just past the closing quote, or npos. A '\\' takes the byte after it
// unless that is a line feed, which ends the value unmatched.
size_t StringEnd(std::string_view text, size_t i) {
  for (; i < text.size(); ++i) {
    if (text[i] == '"') return i + 1;
    if (text[i] == '\\' && (++i == text.size() || text[i] == '\n')) return npos;
  }
  return npos;
}

// JSON members: a quoted key that names a secret, a colon with white space on
// either side and a string value (escapes included) become the key, ':' and
// the mask as a string.
bool JSONRule(std::string_view text, std::string* out) {
  return ReplaceAll(text, out, [text](size_t from) -> std::optional<Match> {
    size_t open = text.find('"', from);
    while (open != npos) {
      const size_t close = text.find('"', open + 1);
      if (close == npos) return std::nullopt;
      size_t i = close + 1;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i < text.size() && text[i] == ':') {
        ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::string_view key = text.substr(open + 1, close - open - 1);
        if (i < text.size() && text[i] == '"' && SecretKey(key)) {
          const size_t end = StringEnd(text, i + 1);
          if (end != npos) return Match{open, end, "\"" + std::string(key) + "\":\"" + Mask() + "\""};
        }
      }
      // The next key to try opens at this one's closing quote.
      open = close;
    }
    return std::nullopt;
  });
}

using Rule = bool (*)(std::string_view, std::string*);

// Applied in this order, each to the result of the one before.
constexpr std::array<Rule, 6> kRules = {
    HeaderRule,
    [](std::string_view text, std::string* out) { return FormRule(text, out, LiteralName<kPassword>); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, LiteralName<kRefreshToken>); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, APIKeyName); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, SecretName); },
    JSONRule,
};

}  // namespace

std::string Sanitize(std::string_view text) {
  std::string out(text);
  std::string next;
  for (Rule rule : kRules) {
    if (rule(out, &next)) out.swap(next);
  }
  return out;
}

bool HasPrivateData(std::string_view text) {
  for (Rule rule : kRules) {
    if (rule(text, nullptr)) return true;
  }
  return false;
}

}  // namespace sdk::skyloft::trace
