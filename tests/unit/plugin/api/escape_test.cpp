#include "plugin/api/escape.h"

#include <gtest/gtest.h>

namespace plugin::api {
namespace {

TEST(Escape, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"a b+c/d", "a%20b%2Bc%2Fd"},
      {"Az09-_.~", "Az09-_.~"},
      {"", ""},
      {"x?y#z&w=%", "x%3Fy%23z%26w%3D%25"},
      {"caf\xc3\xa9", "caf%C3%A9"},
      // A name must never act as a dot segment of the path it is put into.
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(escape(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace plugin::api
