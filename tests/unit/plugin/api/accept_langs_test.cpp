/*
 * Checks how locale texts become the language list of a request. parseLanguageTags reads one text
 * into lowercase tags, and acceptLangs joins the host's and the system's languages with their
 * shorter forms and an English fallback.
 */
#include "plugin/api/accept_langs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plugin::api {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(ParseLanguageTags, Cases) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"en_US.UTF-8", {"en-us"}},
      {"en-US,fr;q=0.8", {"en-us", "fr"}},
      {"zh_Hans", {"zh-hans"}},
      {"de, de ,fr,de", {"de", "fr"}},  // pieces trimmed, repeats dropped
      {"xx-YY", {}},                    // no plural rules for any form
      {" de", {}},                      // without a separator the text is not trimmed
      {"de,", {"de"}},
      {"C", {}},
  };
  for (const Case& c : cases) EXPECT_THAT(parseLanguageTags(c.text), ElementsAreArray(c.want)) << c.text;
}

TEST(AcceptLangs, Cases) {
  struct Case {
    std::string host, system;
    std::vector<std::string> want;
  };
  // Order is preference: a tag is followed by its shorter forms, and repeats are dropped. For
  // fr_FR with fr-CA, the host gives fr-fr and fr, the system adds just fr-ca because fr is
  // already there, and en-us and en close the list.
  const Case cases[] = {
      {"zh_Hans", "en-US", {"zh-hans", "zh", "en-us", "en"}},
      {"", "", {"en-us", "en"}},
      {"zh_Hant_TW", "", {"zh-hant-tw", "zh-hant", "zh", "en-us", "en"}},
      {"fr_FR", "fr-CA", {"fr-fr", "fr", "fr-ca", "en-us", "en"}},
      {"ja_JA", "de-DE", {"ja-ja", "ja", "de-de", "de", "en-us", "en"}},
      {"en_US", "en-US", {"en-us", "en"}},
      {"xx_YY", "", {"en-us", "en"}},
  };
  for (const Case& c : cases)
    EXPECT_THAT(acceptLangs(c.host, c.system), ElementsAreArray(c.want)) << c.host << " / " << c.system;
}

}  // namespace
}  // namespace plugin::api
