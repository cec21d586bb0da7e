#include "sdk/common/json/tokenizer.h"

#include "sdk/common/json/utf8.h"

#include <algorithm>

namespace sdk::common::json {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Digits(std::string_view s, std::size_t& at) {
  std::size_t first = at;
  while (at < s.size() && IsDigit(s[at])) ++at;
  return s.substr(first, at - first);
}

}  // namespace

long long NumberText::Exponent() const {
  constexpr long long kCap = 1'000'000'000'000'000;
  long long e = 0;
  for (char c : exponentDigits) e = std::min(e * 10 + (c - '0'), kCap);
  return exponentNegative ? -e : e;
}

bool NumberText::IsJson() const {
  return !whole.empty() && (whole.size() == 1 || whole[0] != '0') && (!point || !fraction.empty()) &&
         (!exponentMark || !exponentDigits.empty());
}

NumberText ReadNumber(std::string_view s, std::size_t at) {
  NumberText n;
  const std::size_t start = at;
  n.whole = Digits(s, at);
  if (at < s.size() && s[at] == '.') {
    n.point = true;
    ++at;
    n.fraction = Digits(s, at);
  }
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    n.exponentMark = true;
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) n.exponentNegative = s[at++] == '-';
    n.exponentDigits = Digits(s, at);
  }
  n.length = at - start;
  return n;
}

void Tokenizer::Next(Token& t) {
  while (at_ < s_.size() && IsSpace(s_[at_])) ++at_;
  // Every field set, none twice: this runs once per token.
  t.offset = at_;
  t.wellFormed = t.closed = t.utf8 = true;
  t.escapes = t.surrogates = t.integer = false;
  if (at_ == s_.size()) {
    t.kind = TokenKind::kEnd;
    t.text = s_.substr(at_, 0);
    return;
  }
  std::size_t length = 1;
  switch (s_[at_]) {
    case '{':
      t.kind = TokenKind::kBeginObject;
      break;
    case '}':
      t.kind = TokenKind::kEndObject;
      break;
    case '[':
      t.kind = TokenKind::kBeginArray;
      break;
    case ']':
      t.kind = TokenKind::kEndArray;
      break;
    case ':':
      t.kind = TokenKind::kColon;
      break;
    case ',':
      t.kind = TokenKind::kComma;
      break;
    case '"':
      String(t);
      return;
    case 't':
      t.kind = Word("true") ? TokenKind::kTrue : TokenKind::kInvalid;
      length = t.kind == TokenKind::kTrue ? 4 : 1;
      break;
    case 'f':
      t.kind = Word("false") ? TokenKind::kFalse : TokenKind::kInvalid;
      length = t.kind == TokenKind::kFalse ? 5 : 1;
      break;
    case 'n':
      t.kind = Word("null") ? TokenKind::kNull : TokenKind::kInvalid;
      length = t.kind == TokenKind::kNull ? 4 : 1;
      break;
    default: {
      const char c = s_[at_];
      if (c != '-' && !IsDigit(c)) {
        t.kind = TokenKind::kInvalid;
        break;
      }
      const std::size_t sign = c == '-' ? 1 : 0;
      const NumberText n = ReadNumber(s_, at_ + sign);
      length = std::max<std::size_t>(1, sign + n.length);
      t.kind = n.IsJson() ? TokenKind::kNumber : TokenKind::kInvalid;
      t.integer = !n.point && !n.exponentMark;
      break;
    }
  }
  t.text = s_.substr(at_, length);
  at_ += length;
}

void Tokenizer::String(Token& t) {
  t.kind = TokenKind::kString;
  const std::size_t n = s_.size();
  std::size_t i = at_ + 1;
  for (;;) {
    while (i < n) {
      const auto c = static_cast<unsigned char>(s_[i]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++i;
    }
    if (i >= n) {
      t.wellFormed = t.closed = false;
      i = n;
      break;
    }
    const auto c = static_cast<unsigned char>(s_[i]);
    if (c == '"') {
      ++i;
      break;
    }
    if (c < 0x20) {
      t.wellFormed = false;
      ++i;
    } else if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(s_, i);
      if (length == 0) t.utf8 = false;
      i += length == 0 ? 1 : length;
    } else {
      // A backslash and what it escapes; a \u escape with its four digits.
      t.escapes = true;
      const char e = i + 1 < n ? s_[i + 1] : '\0';
      if (e == 'u') {
        const int unit = Hex4(s_, i + 2);
        if (unit < 0) {
          t.wellFormed = false;
          i += 2;
        } else {
          if (unit >= 0xD800 && unit <= 0xDFFF) t.surrogates = true;
          i += 6;
        }
      } else {
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || i + 1 >= n)
          t.wellFormed = false;
        i += 2;
      }
    }
  }
  i = std::min(i, n);
  t.text = s_.substr(at_, i - at_);
  at_ = i;
}

namespace {

// Appends bytes of a string that are not escapes: as they are when they are
// UTF-8, else with each byte that is not part of a sequence as U+FFFD.
void AppendBytes(std::string& out, std::string_view bytes, bool utf8) {
  if (utf8) {
    out.append(bytes);
    return;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = i;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    out.append(bytes.substr(run, i - run));
    if (i == bytes.size()) break;
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      out.append(kReplacementChar);
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
}

}  // namespace

bool AppendString(const Token& string, std::string& out, bool repair) {
  if (!string.utf8 && !repair) return false;
  const std::string_view s = string.text.substr(1, string.text.size() - 2);
  if (!string.escapes) {
    AppendBytes(out, s, string.utf8);
    return true;
  }
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = i;
    while (i < s.size() && s[i] != '\\') ++i;
    AppendBytes(out, s.substr(run, i - run), string.utf8);
    if (i == s.size()) break;
    const char e = s[i + 1];
    constexpr std::string_view kEscaped = "\"\\/bfnrt", kMeant = "\"\\/\b\f\n\r\t";
    if (std::size_t k = kEscaped.find(e); k != std::string_view::npos) {
      out.push_back(kMeant[k]);
      i += 2;
      continue;
    }
    // A \u escape: the tokenizer checked its four digits.
    const int unit = Hex4(s, i + 2);
    i += 6;
    if (unit < 0xD800 || unit > 0xDFFF) {
      AppendUtf8(out, static_cast<unsigned>(unit));
      continue;
    }
    const int low =
        unit <= 0xDBFF && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u' ? Hex4(s, i + 2) : -1;
    if (low < 0xDC00 || low > 0xDFFF) {
      // Only this escape is replaced: what follows is read on its own.
      if (!repair) return false;
      out.append(kReplacementChar);
      continue;
    }
    i += 6;
    AppendUtf8(out, 0x10000 + ((static_cast<unsigned>(unit) - 0xD800) << 10) +
                        (static_cast<unsigned>(low) - 0xDC00));
  }
  return true;
}

Reader::Reader(std::string_view text) : tokens_(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0) {}

Reader::Event Reader::Fail() {
  want_ = Want::kFailed;
  return Event::kError;
}

Reader::Event Reader::Close() {
  open_.pop_back();
  want_ = Want::kAfterValue;
  return token_.kind == TokenKind::kEndObject ? Event::kEndObject : Event::kEndArray;
}

Reader::Event Reader::Next() {
  for (;;) {
    if (want_ == Want::kDone) return Event::kEnd;
    if (want_ == Want::kFailed) return Event::kError;
    tokens_.Next(token_);
    const TokenKind kind = token_.kind;
    switch (want_) {
      case Want::kAfterValue:
        if (open_.empty()) {
          if (kind != TokenKind::kEnd &&
              !(kind == TokenKind::kInvalid && token_.text == std::string_view("\0", 1)))
            return Fail();
          want_ = Want::kDone;
          return Event::kEnd;
        }
        if (kind == TokenKind::kComma) {
          want_ = open_.back() ? Want::kKey : Want::kValue;
          continue;
        }
        if (kind == (open_.back() ? TokenKind::kEndObject : TokenKind::kEndArray)) return Close();
        return Fail();
      case Want::kKeyOrClose:
        if (kind == TokenKind::kEndObject) return Close();
        [[fallthrough]];
      case Want::kKey:
        if (kind != TokenKind::kString || !token_.wellFormed) return Fail();
        if (!tokens_.Skip(':')) {
          tokens_.Next(token_);
          return Fail();
        }
        want_ = Want::kValue;
        return Event::kKey;
      case Want::kValueOrClose:
        if (kind == TokenKind::kEndArray) return Close();
        [[fallthrough]];
      default:
        switch (kind) {
          case TokenKind::kBeginObject:
            open_.push_back(true);
            want_ = Want::kKeyOrClose;
            return Event::kBeginObject;
          case TokenKind::kBeginArray:
            open_.push_back(false);
            want_ = Want::kValueOrClose;
            return Event::kBeginArray;
          case TokenKind::kString:
            if (!token_.wellFormed) return Fail();
            [[fallthrough]];
          case TokenKind::kNumber:
          case TokenKind::kTrue:
          case TokenKind::kFalse:
          case TokenKind::kNull:
            want_ = Want::kAfterValue;
            return Event::kValue;
          default:
            return Fail();
        }
    }
  }
}

}  // namespace sdk::common::json
