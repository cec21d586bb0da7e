#include "sdk/common/json/host_json.h"

#include "sdk/common/json/decode.h"
#include "sdk/common/json/utf8.h"
#include "sdk/common/strings/strings.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace sdk::common::json {
namespace {

// Printable ASCII that needs no escape.
constexpr bool IsPlain(unsigned char c) {
  // Bytes from 0x80 up are excluded so that they reach the UTF-8 check in AppendQuoted instead of
  // being copied unexamined.
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    // Runs of characters written as they are go out in one append.
    size_t plain = i;
    while (plain < s.size() && IsPlain(static_cast<unsigned char>(s[plain]))) ++plain;
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\t':
          out.append("\\t");
          break;
        case '<':
        case '>':
        case '&':
          out.append("\\u00");
          out.push_back(strings::HexDigit(c >> 4));
          out.push_back(strings::HexDigit(c));
          break;
        default:
          if (c < 0x20) {
            out.append("\\u00");
            out.push_back(strings::HexDigit(c >> 4));
            out.push_back(strings::HexDigit(c));
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      out.append("\\ufffd");
      ++i;
      continue;
    }
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out.append(static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out.push_back('"');
}

void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {  // not representable in JSON
    out.append("null");
    return;
  }
  // Zero is tested separately because it lies below the 1e-6 bound and would otherwise come out in
  // exponent form.
  double a = std::fabs(v);
  if (a == 0 || (a >= 1e-6 && a < 1e21)) {
    out.append(FormatDecimal(v));
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  // Exponents are written without a leading zero: 1e-07 becomes 1e-7.
  size_t e = text.find('e');
  // The scientific form has at least two exponent digits, the first at e + 2 after the sign. For
  // 1e-07 the parts kept are "1e-" and "7"; 1e+21 has no leading zero and passes through whole.
  if (e != std::string_view::npos && e + 3 < text.size() && text[e + 2] == '0') {
    out.append(text.substr(0, e + 2));
    out.append(text.substr(e + 3));
    return;
  }
  out.append(text);
}

// Here depth is the level of v itself: its elements are indented one level further, and its
// closing bracket returns to depth. Recursion follows the nesting, so stack use grows with it.
template <typename J>
void Write(std::string& out, const J& v, bool indent, int depth) {
  auto newline = [&](int d) {
    out.push_back('\n');
    out.append(static_cast<size_t>(d) * 2, ' ');
  };
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out.append("null");
      break;
    case nlohmann::json::value_t::boolean:
      out.append(v.template get<bool>() ? "true" : "false");
      break;
    case nlohmann::json::value_t::number_integer:
      out.append(std::to_string(v.template get<std::int64_t>()));
      break;
    case nlohmann::json::value_t::number_unsigned:
      out.append(std::to_string(v.template get<std::uint64_t>()));
      break;
    case nlohmann::json::value_t::number_float:
      AppendNumber(out, v.template get<double>());
      break;
    case nlohmann::json::value_t::string:
      AppendQuoted(out, v.template get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::binary:
      // Text kept exactly as a file held it; other byte strings have no JSON form.
      if constexpr (std::is_same_v<J, nlohmann::json>) {
        // Held text goes out unchanged even in the indented form, so its inner white space and
        // line breaks are not adapted to depth. A binary value in an ordered_json is written as
        // null.
        if (IsVerbatim(v)) {
          out.append(VerbatimText(v));
          break;
        }
      }
      out.append("null");
      break;
    case nlohmann::json::value_t::array: {
      if (v.empty()) {
        out.append("[]");
        break;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& e : v) {
        if (!first) out.push_back(',');
        first = false;
        if (indent) newline(depth + 1);
        Write(out, e, indent, depth + 1);
      }
      if (indent) newline(depth);
      out.push_back(']');
      break;
    }
    case nlohmann::json::value_t::object: {
      if (v.empty()) {
        out.append("{}");
        break;
      }
      out.push_back('{');
      bool first = true;
      // An iterator is used because the key is needed as well as the value; members come out in
      // the container's own order.
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (indent) newline(depth + 1);
        AppendQuoted(out, it.key());
        out.append(indent ? ": " : ":");
        Write(out, it.value(), indent, depth + 1);
      }
      if (indent) newline(depth);
      out.push_back('}');
      break;
    }
  }
}

template <typename J>
std::string Render(const J& v, bool indent) {
  std::string out;
  Write(out, v, indent, 0);
  return out;
}

}  // namespace

std::string Marshal(const nlohmann::ordered_json& value) { return Render(value, false); }
std::string Marshal(const nlohmann::json& value) { return Render(value, false); }
std::string MarshalIndent(const nlohmann::ordered_json& value) { return Render(value, true); }
std::string MarshalIndent(const nlohmann::json& value) { return Render(value, true); }

std::string QuoteString(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

void AppendQuotedString(std::string& out, std::string_view text) { AppendQuoted(out, text); }

// Splits the shortest scientific form into its digits and exponent, then places the decimal point
// by hand. For 1234.5 the text is 1.2345e+03, so the digits are 12345 and the exponent 3, and the
// point goes after the fourth digit.
std::string FormatDecimal(double value) {
  char buf[64];
  // Without a precision, the scientific form holds the shortest digits that
  // read back to the same value; the fixed form would print every digit of
  // the binary value instead (12345678901234567168 for 12345678901234567890).
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  // Infinities and not-a-number contain no 'e', so they must leave before the exponent is searched
  // for.
  if (!std::isfinite(value)) return std::string(text);
  std::string out;
  if (text.front() == '-') {
    out.push_back('-');
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  int exp = 0;
  // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp);
  std::string digits(text.substr(0, e));
  // A single digit, as in 1e+23, has no point to remove.
  if (digits.size() > 1) digits.erase(1, 1);  // the decimal point
  int n = static_cast<int>(digits.size());
  // All digits lie left of the point, and zeros fill the remaining places: 1.2e+03 has digits 12
  // and exponent 3, so two zeros are added to give 1200.
  if (exp >= n - 1) {
    out += digits;
    out.append(static_cast<size_t>(exp - (n - 1)), '0');
  } else if (exp >= 0) {
    out += digits.substr(0, static_cast<size_t>(exp) + 1);
    out += '.';
    out += digits.substr(static_cast<size_t>(exp) + 1);
  } else {
    // A negative exponent puts one zero fewer than its size after the point: 1.5e-03 gives two
    // zeros, then 15, making 0.0015.
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

// Unlike FormatDecimal, this gives null for infinities and not-a-number, and switches to exponent
// form outside the plain range.
std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace sdk::common::json
