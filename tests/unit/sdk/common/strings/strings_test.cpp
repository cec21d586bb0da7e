/*
 * Runs the string helpers over tables of inputs and expected results, one test to a helper. The
 * tests share no state, so they can run in any order. Letters outside ASCII are spelled as escaped
 * UTF-8 bytes, which keeps the expectations independent of how the source is encoded. Several
 * cases pin down what must stay untouched: bytes outside ASCII, near misses of accepted words, and
 * text that has already been converted.
 */
#include "sdk/common/strings/strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sdk::common::strings {
namespace {

TEST(Strings, TrimSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\n\r\v\f", ""},
      {" \t a b \r\n", "a b"},
      {"x", "x"},
      // Only ASCII white space: a no-break space (UTF-8) stays.
      {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(TrimSpace(in), want) << in;
}

// In the last case trimming stops at the form feed on the left and at the vertical tab on the
// right, so both outlast the spaces around them.
TEST(Strings, TrimProtocolSpaceKeepsVerticalTabsAndFormFeeds) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" \t a b \r\n", "a b"},
      {"\v\f", "\v\f"},
      {" \fx\v ", "\fx\v"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(TrimProtocolSpace(in), want) << in;
}

// The bytes c3 89 are a capital E with acute accent; lowering it would give c3 a9, so unchanged
// bytes show that case mapping stops at ASCII.
TEST(Strings, ToLowerChangesOnlyASCIILetters) {
  EXPECT_EQ(ToLower("Hello, WORLD_09 \xc3\x89t\xc3\xa9"), "hello, world_09 \xc3\x89t\xc3\xa9");
}

TEST(Strings, EqualFold) {
  struct Case {
    std::string a, b;
    bool want;
  };
  // '@' (0x40) and '`' (0x60) differ by 0x20, exactly as 'A' and 'a' do. A comparison that merely
  // ignored that bit would call them equal.
  const Case cases[] = {
      {"", "", true},    {"Infinity", "iNFINITY", true},  {"abc", "abd", false}, {"abc", "abcd", false},
      {"@", "`", false},  // neighbours of the letter ranges
      {"[", "{", false}, {"\xc3\x89", "\xc3\xa9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualFold(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(Strings, PrintableShowsControlCharactersAndKeepsText) {
  struct Case {
    std::string in, want;
  };
  // A hex escape takes in every hex digit that follows, so "\x9b" and "2J" must stay separate
  // literals. The explicit length 7 keeps the text after the embedded NUL.
  const Case cases[] = {
      {"plain name, 100% \xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80",
       "plain name, 100% \xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x98\x80"},
      {"tab\tand\nline", "tab\tand\nline"},
      // A window title, a clipboard write and a screen clear.
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"\x1b]52;c;aGk=\x1b\\", "\\x1b]52;c;aGk=\\x1b\\"},
      {"a\rb\x1b[2Jc", "a\\x0db\\x1b[2Jc"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      // C1 controls as UTF-8 (CSI U+009B, NEL U+0085), and as stray bytes.
      {"\xc2\x9b"
       "31m \xc2\x85",
       "\\u009b31m \\u0085"},
      {"\x9b"
       "2J",
       "\\x9b2J"},
      // U+00A0 and other invalid bytes are not controls.
      {"\xc2\xa0 \xff \xe6\xb1", "\xc2\xa0 \xff \xe6\xb1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.in), c.want) << c.in;
    // Escaping twice must equal escaping once: the output holds only printable backslash
    // sequences, and a backslash is not itself escaped.
    EXPECT_EQ(Printable(Printable(c.in)), c.want) << c.in;
  }
}

TEST(Strings, ParseBoolTakesTheSixWordsOfEachValueOnly) {
  struct Case {
    std::string in;
    std::optional<bool> want;
  };
  const Case cases[] = {
      {"1", true},
      {"t", true},
      {"T", true},
      {"TRUE", true},
      {"true", true},
      {"True", true},
      {"0", false},
      {"f", false},
      {"F", false},
      {"FALSE", false},
      {"false", false},
      {"False", false},
      {"", std::nullopt},
      {"tRUE", std::nullopt},
      {"yes", std::nullopt},
      {"no", std::nullopt},
      {"y", std::nullopt},
      {" true", std::nullopt},
      {"true ", std::nullopt},
      {"01", std::nullopt},
      {"2", std::nullopt},
      {std::string("t\0", 2), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBool(c.in), c.want) << '"' << c.in << '"';
}

TEST(Strings, HexDigitOfTheLowestFourBits) {
  const std::string all = "0123456789abcdef";
  for (unsigned v = 0; v < 16; ++v) EXPECT_EQ(HexDigit(v), all[v]) << v;
  // Higher bits are ignored, so callers can pass a shifted wide value.
  EXPECT_EQ(HexDigit(0x3a), 'a');
  EXPECT_EQ(HexDigit(0xfff0u), '0');
  // The shift leaves 0xd, the top four bits.
  EXPECT_EQ(HexDigit(0xdeadbeefu >> 28), 'd');
}

}  // namespace
}  // namespace sdk::common::strings
