#include "sdk/skyloft/terminal/color.h"

#include "support/scoped_colors.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace sdk::skyloft::terminal {
namespace {

TEST(ColorsEnabledTest, DecisionForEveryCombination) {
  struct Case {
    const char* env;  // nullptr: SKYLOFT_COLOR unset
    const char* setting;
    bool console;
    bool want;
  };
  const Case cases[] = {
      // Nothing set: colours follow the console test.
      {nullptr, "", true, true},
      {nullptr, "", false, false},
      // The host setting alone.
      {nullptr, "true", false, true},
      {nullptr, "true", true, true},
      {nullptr, "false", true, false},
      {nullptr, "false", false, false},
      // The environment variable wins over the host setting in both directions.
      {"true", "", false, true},
      {"true", "false", true, true},
      {"true", "false", false, true},
      {"false", "true", true, false},
      {"false", "", true, false},
      {"false", "true", false, false},
      // Other spellings count as not set.
      {"TRUE", "", false, false},
      {"TRUE", "", true, true},
      {"TRUE", "false", true, false},
      {"1", "true", false, true},
      {"", "", true, true},
      {"", "false", true, false},
      {nullptr, "TRUE", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorsEnabledFor(c.env, c.setting, c.console), c.want)
        << "env=" << (c.env ? c.env : "(unset)") << " setting=" << c.setting << " console=" << c.console;
  }
}

TEST(ColorsEnabledTest, ReadsTheEnvironmentAndTheHostSetting) {
  support::ScopedColors restore(false);
  {
    support::ScopedEnv env("SKYLOFT_COLOR", "true");
    SetUserAskedForColors("false");
    EXPECT_TRUE(ColorsEnabled());
  }
  support::ScopedEnv env("SKYLOFT_COLOR", std::nullopt);
  EXPECT_FALSE(ColorsEnabled());
  SetUserAskedForColors("true");
  EXPECT_TRUE(ColorsEnabled());
}

TEST(ColorizeTest, RolesWrapInBoldEscapesOnlyWhenColoursAreOn) {
  {
    support::ScopedColors on(true);
    EXPECT_EQ(FailureColor("FAILED"), "\x1b[1;31mFAILED\x1b[0m");
    EXPECT_EQ(SuccessColor("OK"), "\x1b[1;32mOK\x1b[0m");
    EXPECT_EQ(HeaderColor("h"), "\x1b[1;39mh\x1b[0m");
    EXPECT_EQ(CommandColor("sk login"), "\x1b[1;33msk login\x1b[0m");
    EXPECT_EQ(EntityNameColor("n"), "\x1b[1;36mn\x1b[0m");
    EXPECT_EQ(PromptColor(">"), "\x1b[1;36m>\x1b[0m");
    EXPECT_EQ(TableContentHeaderColor("c"), "\x1b[1;36mc\x1b[0m");
    EXPECT_EQ(CrashedColor("x"), "\x1b[1;31mx\x1b[0m");
    EXPECT_EQ(WarningColor("w"), "\x1b[1;35mw\x1b[0m");
    EXPECT_EQ(ColorizeBold("100%", 32), "\x1b[1;32m100%\x1b[0m");
  }
  support::ScopedColors off(false);
  EXPECT_EQ(FailureColor("FAILED"), "FAILED");
  EXPECT_EQ(WarningColor("50% done"), "50% done");
}

TEST(DecolorizeTest, RemovesColourSequencesOnly) {
  EXPECT_EQ(Decolorize("\x1b[1;31mFAILED\x1b[0m"), "FAILED");
  EXPECT_EQ(Decolorize("a\x1b[Kb\x1b[32mc\x1b[m"), "abc");
  EXPECT_EQ(Decolorize("x\x1b[1|y"), "xy");  // the class also holds "|"
  // Three digits or a missing terminator are not colour sequences.
  EXPECT_EQ(Decolorize("\x1b[123mz"), "\x1b[123mz");
  EXPECT_EQ(Decolorize("[1;31m plain"), "[1;31m plain");
  EXPECT_EQ(Decolorize("\x1b[1;mz\x1b[12;345m"), "\x1b[1;mz\x1b[12;345m");
  // A sequence that is not one leaves the next one to be found inside it.
  EXPECT_EQ(Decolorize("\x1b[\x1b[1mz\x1b[1;2"), "\x1b[z\x1b[1;2");
}

TEST(CalculateStringWidthTest, ThreeByteCharactersCountTwoColumns) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xc3\xa9t\xc3\xa9", 3},         // été: two-byte characters are one column
      {"\xe6\x97\xa5\xe6\x9c\xac", 4},  // 日本
      {"a\xe4\xb8\xad", 3},             // a中
      {"\xf0\x9f\x98\x80", 1},          // a four-byte emoji
      {"\xff\xfe", 2},                  // undecodable bytes
      {"\xe6\x97", 2},                  // a cut three-byte sequence: two bad bytes
  };
  for (const Case& c : cases) EXPECT_EQ(calculateStringWidth(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace sdk::skyloft::terminal
