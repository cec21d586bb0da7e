/*
 * Runs FromChars over texts that are whole numbers, numbers followed by other characters, or no
 * number at all. Every call passes a begin and an end pointer and a double that already holds a
 * value. The checks then cover the error code, how far the returned pointer moved and what the
 * double holds. NaN has its own test because it never compares equal, not even to itself.
 */
#include "sdk/common/strings/from_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace sdk::common::strings {
namespace {

// One table for both libraries: with libstdc++ it pins std::from_chars, with
// libc++ the replacement must give the same results.
TEST(FromChars, ReadsTheLongestNumberPrefix) {
  // No row that succeeds expects 42, so finding it afterwards shows that the call left the value
  // alone.
  constexpr double kUnchanged = 42;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    std::chars_format format;
    std::errc ec;
    size_t used;
    double want;  // kUnchanged: the value was not written
  };
  const auto general = std::chars_format::general;
  const auto fixed = std::chars_format::fixed;
  const auto scientific = std::chars_format::scientific;
  const Case cases[] = {
      {"1.5", general, std::errc(), 3, 1.5},
      {"-0.25x", general, std::errc(), 5, -0.25},
      {".5", general, std::errc(), 2, 0.5},
      {"5.", general, std::errc(), 2, 5},
      {"0.1", general, std::errc(), 3, 0.1},
      {"123456789012345678901234567890", general, std::errc(), 30, 1.2345678901234568e29},
      {"2.5e3", general, std::errc(), 5, 2500},
      {"2.5E-3", general, std::errc(), 6, 0.0025},
      {"7e+2", general, std::errc(), 4, 700},
      // An exponent without digits is not part of the number.
      {"1e", general, std::errc(), 1, 1},
      {"1e+", general, std::errc(), 1, 1},
      {"1.5e3", fixed, std::errc(), 3, 1.5},
      {"1.5e3", scientific, std::errc(), 5, 1500},
      {"1.5", scientific, std::errc::invalid_argument, 0, kUnchanged},
      // A decimal comma, a hexadecimal prefix: the number ends before them.
      {"1,5", general, std::errc(), 1, 1},
      {"0x10", general, std::errc(), 1, 0},
      {"4.9e-324", general, std::errc(), 8, 4.9e-324},
      {"inf", general, std::errc(), 3, inf},
      {"-Infinity", general, std::errc(), 9, -inf},
      {"infinit", general, std::errc(), 3, inf},
      {"1e400", general, std::errc::result_out_of_range, 5, kUnchanged},
      {"-1e400", general, std::errc::result_out_of_range, 6, kUnchanged},
      {"1e-400", general, std::errc::result_out_of_range, 6, kUnchanged},
      {"0e-400", general, std::errc(), 6, 0},
      {"", general, std::errc::invalid_argument, 0, kUnchanged},
      {"-", general, std::errc::invalid_argument, 0, kUnchanged},
      {".", general, std::errc::invalid_argument, 0, kUnchanged},
      {"+1", general, std::errc::invalid_argument, 0, kUnchanged},
      {" 1", general, std::errc::invalid_argument, 0, kUnchanged},
      {"e5", general, std::errc::invalid_argument, 0, kUnchanged},
  };
  for (const Case& c : cases) {
    double value = kUnchanged;
    auto r = FromChars(c.text.data(), c.text.data() + c.text.size(), value, c.format);
    EXPECT_EQ(r.ec, c.ec) << c.text;
    // The pointer tells the two failures apart: "1e400" is out of range yet consumed to its end, 5
    // characters, while "+1" is no number and consumes 0.
    EXPECT_EQ(r.ptr - c.text.data(), static_cast<std::ptrdiff_t>(c.used)) << c.text;
    // Exact comparison is intended: the expected literals are rounded to the nearest double, and
    // the parser must reach that same double.
    EXPECT_EQ(value, c.want) << c.text;
  }
}

TEST(FromChars, ReadsNotANumber) {
  for (std::string text : {"nan", "NaN", "-nan", "nan(1_a)"}) {
    double value = 0;
    // Without a format argument the default is used, and it has to accept the NaN spellings in
    // either case, signed or with a closed payload.
    auto r = FromChars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(r.ptr, text.data() + text.size()) << text;
    EXPECT_TRUE(std::isnan(value)) << text;
  }
  // An unclosed payload is not part of the number.
  std::string text = "nan(1";
  double value = 0;
  auto r = FromChars(text.data(), text.data() + text.size(), value);
  // Only "nan" is consumed from "nan(1", so the pointer stops at the opening parenthesis, 3
  // characters in.
  EXPECT_EQ(r.ptr, text.data() + 3);
}

}  // namespace
}  // namespace sdk::common::strings
