#include "sdk/common/json/scan.h"

#include "sdk/common/json/host_json.h"
#include "sdk/common/json/tokenizer.h"
#include "sdk/common/strings/from_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace sdk::common::json {
namespace {

// A decimal number as digits without leading or trailing zeros and a power
// of ten; zero has no digits and no sign.
struct Decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
  bool operator==(const Decimal&) const = default;
};

Decimal ToDecimal(std::string_view t) {
  Decimal d;
  d.negative = t.starts_with('-');
  const NumberText n = ReadNumber(t, d.negative ? 1 : 0);
  d.digits.append(n.whole).append(n.fraction);
  d.exponent = n.Exponent() - static_cast<long long>(n.fraction.size());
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
    // Overflow sets ec and falls through: 18446744073709551616, one past the unsigned limit, is
    // judged as a real.
    if (ec == std::errc() && end == digits.data() + digits.size()) {
      return !negative || v <= std::uint64_t{1} << 63;
    }
    // Beyond 64 bits the number is read as a real, like the others.
  }
  double d = 0;
  auto [end, ec] = strings::FromChars(literal.data(), literal.data() + literal.size(), d);
  if (ec != std::errc() || end != literal.data() + literal.size() || !std::isfinite(d)) return false;
  // Compares values rather than text, so a different spelling of the same number after writing
  // does no harm.
  return ToDecimal(literal) == ToDecimal(FormatNumber(d));
}

Scanned ScanDocument(std::string_view text) {
  using Event = Reader::Event;
  Scanned out;
  Reader reader(text);
  Event e = reader.Next();
  const bool object = e == Event::kBeginObject;
  // The member being read: where its value starts, once it has.
  ScannedMember member;
  size_t valueStart = std::string_view::npos;
  for (; e != Event::kEnd; e = reader.Next()) {
    if (e == Event::kError) {
      out.members.clear();
      return out;
    }
    if (!object || reader.depth() == 0) continue;
    const Token& t = reader.token();
    if (e == Event::kKey && reader.depth() == 1) {
      member = ScannedMember();
      member.key = t.text;
      valueStart = std::string_view::npos;
      continue;
    }
    if (valueStart == std::string_view::npos) valueStart = t.offset;
    if (e == Event::kBeginObject || e == Event::kBeginArray) {
      member.depth = std::max(member.depth, static_cast<int>(reader.depth()) - 1);
    } else if (e == Event::kValue && t.kind == TokenKind::kNumber && !NumberSurvives(t.text)) {
      member.numbersSurvive = false;
    }
    // The value is complete when the reader is back in the top object.
    if (reader.depth() == 1 && e != Event::kBeginObject && e != Event::kBeginArray) {
      member.value = text.substr(valueStart, t.end() - valueStart);
      out.members.push_back(member);
    }
  }
  out.valid = true;
  out.object = object;
  return out;
}

bool LooksUnfinished(std::string_view bytes) {
  long open = 0;
  bool any = false;
  Tokenizer tokens(bytes);
  for (Token t = tokens.Next(); t.kind != TokenKind::kEnd; t = tokens.Next()) {
    any = true;
    switch (t.kind) {
      case TokenKind::kString:
        if (!t.closed) return true;
        break;
      case TokenKind::kBeginObject:
      case TokenKind::kBeginArray:
        ++open;
        break;
      case TokenKind::kEndObject:
      case TokenKind::kEndArray:
        --open;
        break;
      default:
        break;
    }
  }
  return !any || open > 0;
}

}  // namespace sdk::common::json
