#include "sdk/common/json/scan.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/strings/from_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace sdk::common::json {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  size_t at = 0;

  char peek() const { return at < s_.size() ? s_[at] : '\0'; }
  // The end of the document: the end of the text, or a NUL byte, where the
  // library stops reading too.
  bool done() const { return at == s_.size() || s_[at] == '\0'; }

  void space() {
    while (at < s_.size() && (s_[at] == ' ' || s_[at] == '\t' || s_[at] == '\n' || s_[at] == '\r')) ++at;
  }

  // A string, from its opening quote.
  bool string() {
    ++at;
    while (at < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at]);
      if (c == '"') {
        ++at;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        ++at;
        continue;
      }
      if (at + 1 >= s_.size()) return false;
      char e = s_[at + 1];
      if (e == 'u') {
        if (at + 6 > s_.size()) return false;
        for (size_t k = at + 2; k < at + 6; ++k) {
          if (!IsHex(s_[k])) return false;
        }
        at += 6;
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        at += 2;
      } else {
        return false;
      }
    }
    return false;
  }

  // A member's key and the colon after it.
  bool key() {
    if (peek() != '"' || !string()) return false;
    space();
    if (peek() != ':') return false;
    ++at;
    return true;
  }

  bool number(bool& survives) {
    size_t start = at;
    auto digits = [&] {
      size_t first = at;
      while (IsDigit(peek())) ++at;
      return at > first;
    };
    if (peek() == '-') ++at;
    if (peek() == '0') {
      ++at;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++at;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at;
      if (peek() == '+' || peek() == '-') ++at;
      if (!digits()) return false;
    }
    if (!NumberSurvives(s_.substr(start, at - start))) survives = false;
    return true;
  }

  bool word(std::string_view w) {
    if (s_.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  }

  // One value, however deeply nested: `depth` gets its nesting.
  bool value(int& depth, bool& survives) {
    std::vector<char> open;  // the closing bracket of each container entered
    depth = 0;
    for (;;) {
      space();
      char c = peek();
      bool scalar = true;
      if (c == '{' || c == '[') {
        char close = c == '{' ? '}' : ']';
        ++at;
        space();
        if (peek() == close) {
          ++at;
          depth = std::max(depth, static_cast<int>(open.size()) + 1);
        } else {
          open.push_back(close);
          depth = std::max(depth, static_cast<int>(open.size()));
          if (close == '}' && !key()) return false;
          scalar = false;
        }
      } else if (c == '"') {
        if (!string()) return false;
      } else if (c == 't' || c == 'f' || c == 'n') {
        if (!word(c == 't' ? "true" : c == 'f' ? "false" : "null")) return false;
      } else if (c == '-' || IsDigit(c)) {
        if (!number(survives)) return false;
      } else {
        return false;
      }
      if (!scalar) continue;  // the container's first item comes next
      // After a complete value: close containers until one has more items.
      for (;;) {
        if (open.empty()) return true;
        space();
        if (peek() == open.back()) {
          ++at;
          open.pop_back();
          continue;
        }
        if (peek() != ',') return false;
        ++at;
        space();
        if (open.back() == '}' && !key()) return false;
        break;
      }
    }
  }

 private:
  std::string_view s_;
};

// A decimal number as digits without leading or trailing zeros and a power
// of ten; zero has no digits and no sign.
struct Decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

Decimal ToDecimal(std::string_view t) {
  constexpr long long kCap = 1'000'000'000'000'000;  // far beyond any real's exponent
  Decimal d;
  size_t i = 0;
  if (i < t.size() && t[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < t.size() && IsDigit(t[i]); ++i) d.digits.push_back(t[i]);
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) {
      d.digits.push_back(t[i]);
      --d.exponent;
    }
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    long long e = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i) e = std::min(e * 10 + (t[i] - '0'), kCap);
    d.exponent += negative ? -e : e;
  }
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{};
  d.digits.erase(0, first);
  size_t last = d.digits.find_last_not_of('0');
  d.exponent += static_cast<long long>(d.digits.size() - 1 - last);
  d.digits.erase(last + 1);
  return d;
}

}  // namespace

bool NumberSurvives(std::string_view literal) {
  if (literal.find_first_of(".eE") == std::string_view::npos) {
    bool negative = !literal.empty() && literal[0] == '-';
    std::string_view digits = literal.substr(negative ? 1 : 0);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc() && end == digits.data() + digits.size()) {
      return !negative || v <= std::uint64_t{1} << 63;
    }
    // Beyond 64 bits the number is read as a real, like the others.
  }
  double d = 0;
  auto [end, ec] = strings::FromChars(literal.data(), literal.data() + literal.size(), d);
  if (ec != std::errc() || end != literal.data() + literal.size() || !std::isfinite(d)) return false;
  return ToDecimal(literal) == ToDecimal(FormatNumber(d));
}

Scanned ScanDocument(std::string_view text) {
  Scanned out;
  Scanner sc(text);
  if (text.starts_with("\xEF\xBB\xBF")) sc.at = 3;
  sc.space();
  if (sc.peek() != '{') {
    int depth = 0;
    bool survives = true;
    if (!sc.value(depth, survives)) return out;
    sc.space();
    out.valid = sc.done();
    return out;
  }
  ++sc.at;
  sc.space();
  if (sc.peek() == '}') {
    ++sc.at;
  } else {
    for (;;) {
      ScannedMember m;
      size_t keyStart = sc.at;
      if (sc.peek() != '"' || !sc.string()) return out;
      m.key = text.substr(keyStart, sc.at - keyStart);
      sc.space();
      if (sc.peek() != ':') return out;
      ++sc.at;
      sc.space();
      size_t valueStart = sc.at;
      if (!sc.value(m.depth, m.numbersSurvive)) return out;
      m.value = text.substr(valueStart, sc.at - valueStart);
      out.members.push_back(m);
      sc.space();
      if (sc.peek() == '}') {
        ++sc.at;
        break;
      }
      if (sc.peek() != ',') return out;
      ++sc.at;
      sc.space();
    }
  }
  sc.space();
  if (!sc.done()) {
    out.members.clear();
    return out;
  }
  out.valid = out.object = true;
  return out;
}

bool LooksUnfinished(std::string_view bytes) {
  long open = 0;
  bool inString = false, escaped = false, any = false;
  for (char c : bytes) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        continue;
      case '"':
        inString = true;
        break;
      case '{':
      case '[':
        ++open;
        break;
      case '}':
      case ']':
        --open;
        break;
      default:
        break;
    }
    any = true;
  }
  return !any || inString || open > 0;
}

}  // namespace sdk::common::json
