#include "sdk/skyloft/trace/sanitize.h"

#include "sdk/common/json/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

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

constexpr std::string_view kRefreshToken = "refresh_token";

// password, passwd, pass and pwd, alone or at the end of a longer name.
size_t PasswordName(std::string_view text, size_t from, size_t eq) {
  static constexpr std::array<std::string_view, 4> kWords = {"password", "passwd", "pass", "pwd"};
  for (std::string_view word : kWords) {
    if (eq - from >= word.size() && text.substr(eq - word.size(), word.size()) == word)
      return eq - word.size();
  }
  return npos;
}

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

// The key as its JSON escapes spell it: \uXXXX becomes the character in
// UTF-8 (a lone surrogate as its three bytes), any other escaped byte stands
// for itself. Only what the secret words can match matters here.
std::string Unescaped(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '\\' || i + 1 == key.size()) {
      out.push_back(key[i]);
      continue;
    }
    ++i;
    const int code = key[i] == 'u' ? common::json::Hex4(key, i + 1) : -1;
    if (code < 0) {
      out.push_back(key[i]);
      continue;
    }
    i += 4;
    common::json::AppendUtf8(out, static_cast<unsigned>(code));
  }
  return out;
}

// Whether a key holds token, pass (password, passcode, passwd), pwd, apikey
// (also api_key, api-key) or secret in any letter case. `escaped` tells
// whether the key holds a backslash.
bool SecretWord(std::string_view key, bool& escaped) {
  static constexpr std::array<std::string_view, 1> kT = {"token"};
  static constexpr std::array<std::string_view, 2> kP = {"pass", "pwd"};
  static constexpr std::array<std::string_view, 3> kA = {"apikey", "api_key", "api-key"};
  static constexpr std::array<std::string_view, 1> kS = {"secret"};
  escaped = false;
  for (size_t i = 0; i < key.size(); ++i) {
    // Only the words that start with this letter (s also as LONG S, U+017F).
    std::span<const std::string_view> words;
    switch (key[i] | 0x20) {
      case 't':
        words = kT;
        break;
      case 'p':
        words = kP;
        break;
      case 'a':
        words = kA;
        break;
      case 's':
        words = kS;
        break;
      default:
        if (key[i] == '\xC5') words = kS;
        escaped = escaped || key[i] == '\\';
        break;
    }
    for (std::string_view word : words) {
      if (MatchFolded(key, i, word) != npos) return true;
    }
  }
  return false;
}

// Whether a JSON key names a secret: SecretWord of the key with its escapes
// read as what they stand for (auth_p\u0061ssword is auth_password).
bool SecretKey(std::string_view key) {
  bool escaped = false;
  if (SecretWord(key, escaped)) return true;
  return escaped && SecretWord(Unescaped(key), escaped);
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

// JSON held in a JSON string (a service's message that quotes the request it
// refused) writes its quotes as \" and its backslashes as \\. A quote of that
// JSON is a '"' after exactly one backslash; this is where the next one's
// backslash is, from `pos` on, or npos.
size_t NestedQuote(std::string_view text, size_t pos) {
  // Backslashes are rarer than quotes: they are what is looked for.
  for (size_t b = text.find('\\', pos); b != npos; b = text.find('\\', b + 1)) {
    if (b + 1 < text.size() && text[b + 1] == '"' && (b == 0 || text[b - 1] != '\\')) return b;
  }
  return npos;
}

// The end of a string value of JSON held in a JSON string whose first byte
// after the opening \" is text[i], just past the closing \", or npos when
// the string that holds it ends first (a bare quote or line feed). An escaped
// backslash of the held JSON (\\) takes the character after it, written
// escaped (two bytes) or not (one).
size_t NestedStringEnd(std::string_view text, size_t i) {
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\n') return npos;
    if (c != '\\') {
      ++i;
      continue;
    }
    if (i + 1 == text.size()) return npos;
    const char escaped = text[i + 1];
    if (escaped == '"') return i + 2;
    i += 2;
    if (escaped != '\\' || i == text.size()) continue;
    if (text[i] == '"' || text[i] == '\n') return npos;
    i += text[i] == '\\' ? size_t{2} : size_t{1};
  }
  return npos;
}

// JSON members: a quoted key that names a secret, a colon with white space on
// either side and a string value (escapes included) become the key, ':' and
// the mask as a string. `Quoting` says how the JSON writes its quotes: as
// they are (PlainJSON), or as \" where the JSON is held in a JSON string
// (HeldJSON).
template <class Quoting>
bool SecretMemberRule(std::string_view text, std::string* out) {
  return ReplaceAll(text, out, [text](size_t from) -> std::optional<Match> {
    constexpr std::string_view quote = Quoting::kQuote;
    constexpr size_t width = quote.size();
    size_t open = Quoting::Find(text, from);
    while (open != npos) {
      const size_t close = Quoting::Find(text, open + width);
      if (close == npos) return std::nullopt;
      size_t i = close + width;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i < text.size() && text[i] == ':') {
        ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::string_view key = text.substr(open + width, close - open - width);
        if (text.substr(i, width) == quote && Quoting::Secret(key)) {
          const size_t end = Quoting::End(text, i + width);
          if (end != npos) {
            std::string masked(quote);
            masked.append(key).append(quote).append(":").append(quote).append(Mask()).append(quote);
            return Match{open, end, std::move(masked)};
          }
        }
      }
      // The next key to try opens at this one's closing quote.
      open = close;
    }
    return std::nullopt;
  });
}

struct PlainJSON {
  static constexpr std::string_view kQuote = "\"";
  static size_t Find(std::string_view text, size_t pos) { return text.find('"', pos); }
  static size_t End(std::string_view text, size_t i) { return StringEnd(text, i); }
  static bool Secret(std::string_view key) { return SecretKey(key); }
};

// Its keys are escaped twice: once as JSON, once more as the string's text.
struct HeldJSON {
  static constexpr std::string_view kQuote = "\\\"";
  static size_t Find(std::string_view text, size_t pos) { return NestedQuote(text, pos); }
  static size_t End(std::string_view text, size_t i) { return NestedStringEnd(text, i); }
  static bool Secret(std::string_view key) { return SecretKey(Unescaped(key)); }
};

bool JSONRule(std::string_view text, std::string* out) { return SecretMemberRule<PlainJSON>(text, out); }
bool NestedJSONRule(std::string_view text, std::string* out) { return SecretMemberRule<HeldJSON>(text, out); }

// Whether the byte ends the authority of a URL as the URL rule reads it:
// white space and other controls, '/', and the quotes, backslash and angle
// brackets around a URL in text, JSON or markup.
bool EndsAuthority(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == 0x7F || c == '/' || c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>' ||
         c == '`';
}

// The password of a URL's user part: in scheme://user:password@host (also
// with the slashes JSON-escaped, :\/\/) what lies between the first ':' after
// the slashes and the last '@' before the authority ends is masked; the user
// stays. An '@' (rare in most texts) is what is looked for; from it the
// authority is found back to its start and on to its end, and the next '@'
// looked for after that end, so each byte is looked at a few times at most.
bool URLRule(std::string_view text, std::string* out) {
  size_t floor = 0;  // where the last authority looked at ended
  return ReplaceAll(text, out, [text, &floor](size_t from) -> std::optional<Match> {
    for (size_t at = text.find('@', std::max(from, floor)); at != npos; at = text.find('@', floor)) {
      size_t start = at;
      while (start > floor && !EndsAuthority(text[start - 1])) --start;
      size_t end = at;
      while (end < text.size() && !EndsAuthority(text[end])) ++end;
      floor = end;
      const bool slashes = (start >= 3 && text.substr(start - 3, 3) == "://") ||
                           (start >= 5 && text.substr(start - 5, 5) == ":\\/\\/");
      if (!slashes) continue;
      const std::string_view authority = text.substr(start, end - start);
      const size_t colon = authority.find(':');
      const size_t user_end = authority.rfind('@');
      if (colon < user_end && colon + 1 < user_end) return Match{start + colon + 1, start + user_end, Mask()};
    }
    return std::nullopt;
  });
}

// A decoder's error that shows the number it could not store in a field
// ("cannot decode number 12345678 into field Params.auth_password of type
// string"): the number is masked when the field's name (after the record's)
// names a secret. The decoder shows at most a few dozen bytes of a number.
bool DecodedNumberRule(std::string_view text, std::string* out) {
  static constexpr std::string_view kBefore = "cannot decode number ";
  static constexpr std::string_view kAfter = " into field ";
  static constexpr size_t kLongest = 64;
  // Its 'b' is rarer than its first letter: that is what is looked for.
  static constexpr size_t kB = kBefore.find('b');
  auto find = [text](size_t from) {
    for (size_t b = text.find('b', from + kB); b != npos; b = text.find('b', b + 1)) {
      if (text.substr(b - kB, kBefore.size()) == kBefore) return b - kB;
    }
    return npos;
  };
  return ReplaceAll(text, out, [text, &find](size_t from) -> std::optional<Match> {
    for (size_t at = find(from); at != npos; at = find(at + 1)) {
      const size_t value = at + kBefore.size();
      const size_t after = text.substr(value, kLongest + kAfter.size()).find(kAfter);
      if (after == npos || after == 0) continue;
      const size_t name = value + after + kAfter.size();
      size_t end = name;
      while (end < text.size() && !IsSpace(text[end]) && text[end] != ':') ++end;
      std::string_view field = text.substr(name, end - name);
      if (const size_t dot = field.rfind('.'); dot != npos) field.remove_prefix(dot + 1);
      if (SecretKey(field)) return Match{value, value + after, Mask()};
    }
    return std::nullopt;
  });
}

using Rule = bool (*)(std::string_view, std::string*);

// Applied in this order, each to the result of the one before.
constexpr std::array<Rule, 9> kRules = {
    HeaderRule,
    [](std::string_view text, std::string* out) { return FormRule(text, out, PasswordName); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, LiteralName<kRefreshToken>); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, APIKeyName); },
    [](std::string_view text, std::string* out) { return FormRule(text, out, SecretName); },
    JSONRule,
    NestedJSONRule,
    URLRule,
    DecodedNumberRule,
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

std::string MaskURLPasswords(std::string_view text) {
  std::string out;
  return URLRule(text, &out) ? out : std::string(text);
}

}  // namespace sdk::skyloft::trace
