/*
 * Checks how variables are looked up when a test puts its own source in place of the process
 * environment. A ScopedSource decides, for as long as it lives, where Lookup, Get and NonEmptyOr
 * read from, while Process keeps reading the real environment. The installed source is shared
 * state, so the tests keep these scopes strictly nested.
 */
#include "sdk/common/env/env.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace sdk::common::env {
namespace {

// The closure owns the map, so the source stays usable after the caller's temporary is gone.
// Returning nullopt keeps an unset name distinct from one set to an empty string.
env::Source MapSource(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Env, UnsetEmptyAndSetVariables) {
  ScopedSource source(MapSource({{"EMPTY", ""}, {"SET", "value"}}));
  struct Case {
    const char* name;
    std::optional<std::string> lookup;
    std::string get, nonEmptyOr;
  };
  const Case cases[] = {
      {"UNSET", std::nullopt, "", "fallback"},
      {"EMPTY", "", "", "fallback"},
      {"SET", "value", "value", "value"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(c.name), c.lookup) << c.name;
    EXPECT_EQ(Get(c.name), c.get) << c.name;
    EXPECT_EQ(NonEmptyOr(c.name, "fallback"), c.nonEmptyOr) << c.name;
  }
}

TEST(Env, ScopedSourcesNestAndRestoreTheProcessEnvironment) {
  support::ScopedEnv real({{"OFFERKEEP_ENV_TEST", "process"}});
  {
    ScopedSource outer(MapSource({{"OFFERKEEP_ENV_TEST", "outer"}}));
    {
      ScopedSource inner(MapSource({}));
      // The empty inner map hides the name completely; a miss does not fall through to the outer
      // source or the process.
      EXPECT_EQ(Lookup("OFFERKEEP_ENV_TEST"), std::nullopt);
    }
    EXPECT_EQ(Get("OFFERKEEP_ENV_TEST"), "outer");
    EXPECT_EQ(Process("OFFERKEEP_ENV_TEST"), "process");
  }
  EXPECT_EQ(Get("OFFERKEEP_ENV_TEST"), "process");
}

}  // namespace
}  // namespace sdk::common::env
