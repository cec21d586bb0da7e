#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::json {

// The one reader of JSON text below the library: a tokenizer over the
// bytes, and a pull reader over it that checks the grammar. Every reader
// of its own (the shape and depth check before the library, the quick
// parser, the scan of a file's members, the object kept as written, the
// settings' numbers) is a thin view on these. Error texts are not made
// here: a reader that meets a text these refuse hands it to the library,
// whose texts (with line and column) are the ones users see.

// The parts of a decimal number as written, without a sign:
// digits [. digits] [(e|E) [+|-] digits]. Any part may be missing; what
// follows the number is not looked at.
struct NumberText {
  std::size_t length = 0;         // the bytes read
  std::string_view whole;         // the digits before the point
  std::string_view fraction;      // the digits after it
  bool point = false;             // a '.' was written
  bool exponentMark = false;      // an 'e' or 'E' was written
  bool exponentNegative = false;  // and a '-' after it
  std::string_view exponentDigits;

  // The exponent's value, its size capped at 10^15 (far beyond any
  // real's): 0 without one.
  long long Exponent() const;
  // JSON's form after its optional '-': at least one whole digit, no
  // leading zero, digits after a point and after an exponent mark.
  bool IsJson() const;
};

// Reads the number that starts at s[at] (after any sign).
NumberText ReadNumber(std::string_view s, std::size_t at);

enum class TokenKind : std::uint8_t {
  kEnd,  // the end of the text
  kBeginObject,
  kEndObject,
  kBeginArray,
  kEndArray,
  kColon,
  kComma,
  kString,
  kNumber,
  kTrue,
  kFalse,
  kNull,
  // A byte that starts no token (a NUL byte among them), or a malformed
  // number or word.
  kInvalid,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;   // as written; a string with its quotes
  std::size_t offset = 0;  // of the first byte of text
  // Strings: closed, with no control character and with escapes JSON knows.
  // A string that is not runs to the first quote that no backslash escapes,
  // or to the end of the text.
  bool wellFormed = true;
  bool closed = true;       // strings: ended by their closing quote
  bool escapes = false;     // strings: holds a backslash escape
  bool utf8 = true;         // strings: every byte from 0x80 up is valid UTF-8
  bool surrogates = false;  // strings: holds a \u escape of a surrogate
  bool integer = false;     // numbers: without a fraction or an exponent

  std::size_t end() const { return offset + text.size(); }
};

// Splits a text into tokens, white space (space, tab, line feed, carriage
// return) skipped. Any bytes are tokens: the tokenizer never stops before
// the end of the text, and a token never holds a quote, bracket or brace
// that another token would have started with.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text, std::size_t at = 0) : s_(text), at_(at) {}

  Token Next() {
    Token t;
    Next(t);
    return t;
  }
  // The same into `t`, which is overwritten whole.
  void Next(Token& t);
  // Where the next token is looked for.
  std::size_t offset() const { return at_; }
  // Steps over white space and then `c`, if that is what follows.
  bool Skip(char c) {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
    if (at_ == s_.size() || s_[at_] != c) return false;
    ++at_;
    return true;
  }

 private:
  void String(Token& t);
  // Whether `word` is written at the cursor.
  template <std::size_t N>
  bool Word(const char (&word)[N]) const {
    if (s_.size() - at_ < N - 1) return false;
    for (std::size_t k = 0; k < N - 1; ++k) {
      if (s_[at_ + k] != word[k]) return false;
    }
    return true;
  }

  std::string_view s_;
  std::size_t at_;
};

// Appends the text a well-formed string token stands for (quotes removed,
// escapes decoded, a surrogate pair as one character) to out. A byte that
// is not part of valid UTF-8 and an escaped surrogate that is not half of a
// pair are refused (false, with out partly written), or with `repair` each
// appended as U+FFFD.
bool AppendString(const Token& string, std::string& out, bool repair = false);

// Reads one JSON document through the tokenizer, checking its grammar, and
// gives it as a sequence of events. A UTF-8 byte order mark first is
// skipped, and a NUL byte after the value ends the text, as the library
// reads. There is no limit of depth: the reader keeps its own stack.
// Strings are only checked to be well formed; what their bytes are is left
// to the caller (AppendString).
class Reader {
 public:
  enum class Event : std::uint8_t {
    kBeginObject,
    kEndObject,
    kBeginArray,
    kEndArray,
    kKey,    // token() is the key's string
    kValue,  // token() is a string, number, true, false or null
    kEnd,    // the document is complete and nothing but white space follows
    kError,  // the text is not one JSON document; every later call says so too
  };

  explicit Reader(std::string_view text);

  Event Next();
  // The token of the last event; for kEndObject and kEndArray the closing
  // bracket, for kError the token that broke the grammar.
  const Token& token() const { return token_; }
  // The containers open after the last event.
  std::size_t depth() const { return open_.size(); }

 private:
  enum class Want : std::uint8_t { kValue, kValueOrClose, kKey, kKeyOrClose, kAfterValue, kDone, kFailed };

  Event Close();
  Event Fail();

  Tokenizer tokens_;
  Token token_;
  std::vector<bool> open_;  // per open container: whether it is an object
  Want want_ = Want::kValue;
};

}  // namespace sdk::common::json
