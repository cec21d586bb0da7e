/*
 * Checks placeholder substitution in templates: a missing argument becomes "<no value>", an
 * unclosed "{{" stays as plain text, and inserted values are not scanned again, so an argument
 * that itself holds "{{.A}}" appears literally in the output.
 */
#include "sdk/common/fill.h"

#include <gtest/gtest.h>

namespace sdk::common {
namespace {

TEST(Fill, Cases) {
  struct Case {
    std::string tmpl;
    TemplateArgs args;
    std::string want;
  };
  const Case cases[] = {
      {"plain text", {{"Name", "x"}}, "plain text"},
      {"Hello {{.Name}}!", {{"Name", "Ann"}}, "Hello Ann!"},
      {"Hello {{.Name}}!", {}, "Hello <no value>!"},
      {"{{ .Name }} and {{.Other}}", {{"Name", "a"}, {"Other", "b"}}, "a and b"},
      {"100% {{.Count}}", {{"Count", "3"}}, "100% 3"},
      {"broken {{ here", {}, "broken {{ here"},
      {"{{.A}}{{.A}}", {{"A", "{{.A}}"}}, "{{.A}}{{.A}}"},
      {"tail {{", {}, "tail {{"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.tmpl, c.args), c.want) << c.tmpl;
}

}  // namespace
}  // namespace sdk::common
