#include "sdk/common/strings/strings.h"

#include <gtest/gtest.h>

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

TEST(Strings, ToLowerChangesOnlyASCIILetters) {
  EXPECT_EQ(ToLower("Hello, WORLD_09 \xc3\x89t\xc3\xa9"), "hello, world_09 \xc3\x89t\xc3\xa9");
}

TEST(Strings, EqualFold) {
  struct Case {
    std::string a, b;
    bool want;
  };
  const Case cases[] = {
      {"", "", true},    {"Infinity", "iNFINITY", true},  {"abc", "abd", false}, {"abc", "abcd", false},
      {"@", "`", false},  // neighbours of the letter ranges
      {"[", "{", false}, {"\xc3\x89", "\xc3\xa9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualFold(c.a, c.b), c.want) << c.a << " " << c.b;
}

}  // namespace
}  // namespace sdk::common::strings
