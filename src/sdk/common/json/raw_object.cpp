/*
 * Splits a JSON object into members held as text, so that one can be changed while the others keep
 * their spelling, order and repeats. RawObject::Parse first has ParseShape check the whole text,
 * then runs a Scanner over the original to fill members_, which the other methods read or edit.
 * The Scanner reports no errors, so that check must come first.
 */
#include "sdk/common/json/raw_object.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <set>

namespace sdk::common::json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `t` is exactly one JSON number:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberToken(std::string_view t) {
  size_t i = 0;
  // Advances past a run of digits and tells whether there was at least one, as each part of a
  // number requires.
  auto digits = [&] {
    size_t start = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  // A leading zero stands alone: for 012 the index stops after the 0 and the final length test
  // fails.
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// Walks text that is already known to be well-formed JSON.
class Scanner {
 public:
  // The scanner keeps only a view, so the text must outlive it.
  explicit Scanner(std::string_view text) : text_(text) {}

  void skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
  }
  void skipBOM() {
    if (text_.substr(pos_).starts_with("\xEF\xBB\xBF")) pos_ += 3;
  }
  // The zero character at the end of the text matches no JSON punctuation, so callers can compare
  // without a bounds check.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void advance() { ++pos_; }

  // The string token at the cursor, quotes included.
  std::string stringToken() {
    // The opening quote is stepped over first, or the loop would stop on it. A backslash takes the
    // next character with it, so an escaped quote does not end the token.
    size_t start = pos_++;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2u : 1u;
    ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // The value at the cursor with the white space outside its strings
  // removed; stops before the ',' or '}' that ends it.
  std::string value() {
    // Strings are copied whole, so brackets and commas inside them count for nothing. The stop
    // test precedes the depth change, which leaves the enclosing object's '}' unread: in {"a": [1,
    // 2]} the value is [1,2].
    std::string out;
    int depth = 0;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '"') {
        out += stringToken();
        continue;
      }
      if (depth == 0 && (c == ',' || c == '}' || c == ']')) break;
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      if (!isSpace(c)) out += c;
      ++pos_;
    }
    return out;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// The result is good for checking structure only, since a replaced number reads as 0: 1e999
// becomes a 0 and four spaces.
Result<nlohmann::json> ParseShape(std::string_view text) {
  // Each number token that overflows a double becomes "0" padded with
  // spaces to the same length, so that the positions in error texts stay
  // those of the original.
  std::string copy(text);
  bool inString = false;
  for (size_t i = 0; i < copy.size(); ++i) {
    char c = copy[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    // A number is considered only where a token can begin, so digits inside a malformed word stay
    // as they are and still cause an error.
    bool startsToken = i == 0 || std::string_view(" \t\r\n:,[{").find(copy[i - 1]) != std::string_view::npos;
    if (!startsToken || !(c == '-' || isDigit(c))) continue;
    size_t end = i;
    while (end < copy.size() && std::string_view("0123456789+-.eE").find(copy[end]) != std::string_view::npos)
      ++end;
    std::string token = copy.substr(i, end - i);
    // Overflow makes strtod return an infinity. A malformed run such as 1e999- fails the token
    // test and is left for the parser to reject.
    if (isNumberToken(token) && !std::isfinite(std::strtod(token.c_str(), nullptr))) {
      copy.replace(i, token.size(), "0" + std::string(token.size() - 1, ' '));
    }
    // The loop's own increment then lands on the first character after the run.
    i = end - 1;
  }
  return json::ParseStrict(copy);
}

Result<RawObject> RawObject::Parse(std::string_view text) {
  Result<nlohmann::json> parsed = ParseShape(text);
  if (!parsed) return Fail(parsed.error());
  if (!parsed->is_object()) return Fail(NewError("JSON " + KindName(*parsed) + " is not an object"));

  RawObject object;
  Scanner s(text);
  s.skipBOM();
  s.skipSpace();
  // The parsed value is an object, so after any byte order mark and white space the cursor must be
  // at its brace.
  s.advance();  // '{'
  s.skipSpace();
  while (s.peek() == '"') {
    Member m;
    m.rawKey = s.stringToken();
    m.key = nlohmann::json::parse(m.rawKey).get<std::string>();
    s.skipSpace();
    s.advance();  // ':'
    s.skipSpace();
    m.rawValue = s.value();
    object.members_.push_back(std::move(m));
    if (s.peek() == ',') s.advance();
    s.skipSpace();
  }
  return object;
}

// Gives the decoded key of the first member that repeats an earlier one: for keys a, b, b, a that
// is b.
std::optional<std::string> RawObject::RepeatedKey() const {
  std::set<std::string_view> seen;
  for (const Member& m : members_) {
    if (!seen.insert(m.key).second) return m.key;
  }
  return std::nullopt;
}

void RawObject::SetString(std::string_view key, std::string_view value) {
  // A name from the command line may not be UTF-8: invalid bytes become U+FFFD.
  auto quote = [](std::string_view text) {
    // The replace handler matters because dump throws on invalid UTF-8 by default.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  std::string quoted = quote(value);
  bool found = false;
  // The predicate also makes the edit: the first match gets the new value and keeps its place and
  // key spelling, and later matches are dropped. Setting a in a, b, a leaves a, b.
  std::erase_if(members_, [&](Member& m) {
    if (m.key != key) return false;
    if (found) return true;
    found = true;
    m.rawValue = quoted;
    return false;
  });
  if (!found) members_.push_back({std::string(key), quote(key), quoted});
}

// No white space needs removing here, because Scanner::value dropped it from the values when they
// were read.
std::string RawObject::Compact() const {
  std::string out = "{";
  for (size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ',';
    out += members_[i].rawKey + ':' + members_[i].rawValue;
  }
  return out + "}";
}

}  // namespace sdk::common::json
