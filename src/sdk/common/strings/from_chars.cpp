/*
 * Reads a double from a character range, directly through std::from_chars where the library has
 * the floating-point form and through a hand-written scan elsewhere. The scan finds where the
 * number ends and refuses text that does not fit the format. StrtodInCLocale then converts a copy
 * of just the accepted prefix, and a range error comes from comparing its result with the digits
 * the scan saw.
 */
#include "sdk/common/strings/from_chars.h"

#if !defined(__cpp_lib_to_chars)
#include "sdk/platform/process.h"

#include <cmath>
#include <string>
#include <system_error>
#endif

namespace sdk::common::strings {

#if defined(__cpp_lib_to_chars)

std::from_chars_result FromChars(const char* first, const char* last, double& value, std::chars_format format) {
  return std::from_chars(first, last, value, format);
}

#else

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text at p starts with `word` (lower case) in any letter case.
bool StartsWithFold(const char* p, const char* last, const char* word) {
  // Setting bit 0x20 turns 'I' (0x49) into 'i' (0x69); only the two cases of a letter give that
  // letter, so no other byte matches.
  for (; *word; ++p, ++word) {
    if (p == last || (*p | 0x20) != *word) return false;
  }
  return true;
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value, std::chars_format format) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  bool special = false;
  bool nonzero = false;
  if (StartsWithFold(p, last, "inf")) {
    special = true;
    p += StartsWithFold(p, last, "infinity") ? 8 : 3;
  } else if (StartsWithFold(p, last, "nan")) {
    special = true;
    p += 3;
    // q looks ahead and p moves only once the closing parenthesis is found: "nan(1" ends after
    // "nan".
    const char* q = p;
    if (q != last && *q == '(') {
      for (++q; q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_');) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    if ((format & std::chars_format::hex) == std::chars_format::hex) return {first, std::errc::invalid_argument};
    size_t digits = 0;
    for (; p != last && IsDigit(*p); ++p, ++digits) nonzero = nonzero || *p != '0';
    if (p != last && *p == '.') {
      ++p;
      for (; p != last && IsDigit(*p); ++p, ++digits) nonzero = nonzero || *p != '0';
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    const bool exponent_allowed = (format & std::chars_format::scientific) == std::chars_format::scientific;
    // The general format has both bits set, so its exponent is optional; scientific alone demands
    // one.
    const bool exponent_required = exponent_allowed && (format & std::chars_format::fixed) != std::chars_format::fixed;
    bool has_exponent = false;
    if (exponent_allowed && p != last && (*p == 'e' || *p == 'E')) {
      // An exponent counts only with a digit in it: "1e+" reads as 1 and leaves "e+" unread.
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && IsDigit(*q)) {
        while (q != last && IsDigit(*q)) ++q;
        p = q;
        has_exponent = true;
      }
    }
    if (exponent_required && !has_exponent) return {first, std::errc::invalid_argument};
  }

  // strtod needs a terminating null, which the range may lack.
  const std::string text(first, p);
  const double parsed = sdk::platform::StrtodInCLocale(text.c_str(), nullptr);
  // 1e999 becomes infinite and 1e-999 becomes zero despite its digit 1, so both are refused before
  // value is written; 0e5 is a true zero and passes.
  if (!special && (std::isinf(parsed) || (parsed == 0 && nonzero))) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

#endif

}  // namespace sdk::common::strings
