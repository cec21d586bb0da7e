// Text rules for building catalog URLs: path segment escaping and path cleaning.
#include "plugin/api/clean_path.h"
#include "plugin/api/escape.h"

#include <gtest/gtest.h>

namespace plugin::api {
namespace {

TEST(Escape, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"a b+c/d", "a%20b%2Bc%2Fd"},         {"Az09-_.~", "Az09-_.~"},     {"", ""},
      {"x?y#z&w=%", "x%3Fy%23z%26w%3D%25"}, {"caf\xc3\xa9", "caf%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape(c.in), c.want) << c.in;
}

TEST(CleanPath, Cases) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"", "/"},
      {"a//b/", "/a/b"},
      {"services/x/", "/services/x"},
      {"/a/./b/../c", "/a/c"},
      {"../../x", "/x"},
      {"/", "/"},
      {"/v2/brokers?page=2", "/v2/brokers?page=2"},
      {"/v2/brokers/?q=a//b", "/v2/brokers/?q=a/b"},  // the query is cleaned too
  };
  for (const Case& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace plugin::api
