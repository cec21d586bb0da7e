/*
 * Checks the verification rules on entry trees built in memory, with no repository or output
 * involved. checkService judges a whole service; verifyPlanOrFavors and verifyDeployments, tested
 * one level down, reduce a list of children to one broker type number or stop at a violation. The
 * last two share a location table that the caller owns, which is how a clash between deployments
 * of different plans is found. The remaining tests cover the choice of entries by kind and of the
 * description language by locale.
 */
#include "plugin/commands/service_metadata_verify_rules.h"

#include "unit/plugin/testing_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plugin::commands::rules {
namespace {

using models::Entry;
using Rule = Violation::Rule;

using plugin::testing::E;

// The name is fixed to "db" because no expected verdict mentions the service itself. The kind
// comes last so that a case can ask for "iaas" without the others naming a kind.
Entry S(bool rc, std::vector<Entry> children, std::string kind = "service") {
  return E(std::move(kind), "db", rc, "", std::move(children));
}

ServiceVerdict passes(bool hybrid) { return {.violation = std::nullopt, .hybrid = hybrid}; }
// A verdict with a violation is expected to have hybrid false, even if the children seen before it
// were of two types.
ServiceVerdict fails(Rule rule, std::string type, std::string name) {
  return {.violation = Violation{rule, std::move(type), std::move(name)}, .hybrid = false};
}

// Used for failure messages alone. A location clash has an empty type, so {MixedLocation, "",
// "us"} reads "mixed location", two spaces, "us".
std::string describe(const ServiceVerdict& v) {
  if (!v.violation) return v.hybrid ? "passes, hybrid" : "passes";
  return (v.violation->Broken == Rule::MixedLocation ? "mixed location " : "inconsistent ") +
         v.violation->Type + " " + v.violation->Name;
}

// The parent rule works in one direction: an RC child below a non-RC plan, flavor or service is a
// violation, while a non-RC child below an RC parent merely makes the service hybrid. A location
// holding both types is a violation in either case.
TEST(ServiceMetadataVerifyRules, CheckService) {
  struct Case {
    const char* name;
    Entry service;
    ServiceVerdict want;
  };
  // Hybrid also covers children that agree with each other but not with the service, as with the
  // only plan not RC. A violating deployment is reported with the type "deployment" whatever its
  // own kind says. In the last case d2 breaks both rules, being RC below a non-RC plan and sharing
  // "eu" with the non-RC d1, and the parent rule is the one reported.
  const Case cases[] = {
      {"no children", S(false, {}), passes(false)},
      {"RC service, all RC",
       S(true, {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu")}),
                E("favor", "f1", true, "", {E("deployment", "d2", true, "us")})}),
       passes(false)},
      {"non-RC service, all non-RC",
       S(false, {E("plan", "p1", false, "", {E("deployment", "d1", false, "eu")})}), passes(false)},
      {"RC service, one plan not RC", S(true, {E("plan", "p1", true), E("plan", "p2", false)}), passes(true)},
      {"RC service, RC plan with a non-RC deployment",
       S(true, {E("plan", "p1", true, "", {E("deployment", "d1", true), E("deployment", "d2", false)})}),
       passes(true)},
      {"RC service, the only plan not RC", S(true, {E("plan", "p1", false)}), passes(true)},
      {"RC iaas, RC plan", S(true, {E("plan", "p1", true)}, "iaas"), passes(false)},
      {"non-RC service, RC plan", S(false, {E("plan", "p1", false), E("plan", "p2", true)}),
       fails(Rule::InconsistentWithParent, "plan", "p2")},
      {"non-RC service, RC flavor", S(false, {E("favor", "f1", true)}),
       fails(Rule::InconsistentWithParent, "favor", "f1")},
      {"non-RC plan, RC deployment",
       S(true, {E("plan", "p1", false, "", {E("deployment", "d1", false), E("deployment", "d2", true)})}),
       fails(Rule::InconsistentWithParent, "deployment", "d2")},
      {"the deployment's own kind is not looked at",
       S(true, {E("plan", "p1", false, "", {E("odd", "d1", true)})}),
       fails(Rule::InconsistentWithParent, "deployment", "d1")},
      {"one location, two broker types across plans",
       S(true, {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu-de")}),
                E("plan", "p2", true, "", {E("deployment", "d2", false, "eu-de")})}),
       fails(Rule::MixedLocation, "", "eu-de")},
      {"one location, two broker types in one plan",
       S(true, {E("plan", "p1", true, "",
                  {E("deployment", "d1", false, "us"), E("deployment", "d2", true, "us")})}),
       fails(Rule::MixedLocation, "", "us")},
      {"empty locations are never compared",
       S(true, {E("plan", "p1", true, "", {E("deployment", "d1", true, "")}),
                E("plan", "p2", true, "", {E("deployment", "d2", false, "")})}),
       passes(true)},
      {"one location, one broker type",
       S(true, {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu")}),
                E("plan", "p2", true, "", {E("deployment", "d2", true, "eu")})}),
       passes(false)},
      {"other kinds are not held to the parent but count",
       S(false, {E("plan", "p1", false), E("alias", "a1", true)}), passes(true)},
      {"the first violation in order is the one found",
       S(false, {E("plan", "p1", false, "", {E("deployment", "d1", true)}), E("plan", "p2", true)}),
       fails(Rule::InconsistentWithParent, "deployment", "d1")},
      {"a parent violation before a later location clash",
       S(true, {E("plan", "p1", false, "",
                  {E("deployment", "d1", false, "eu"), E("deployment", "d2", true, "eu")})}),
       fails(Rule::InconsistentWithParent, "deployment", "d2")},
  };
  for (const Case& c : cases) {
    const ServiceVerdict got = checkService(c.service);
    EXPECT_TRUE(got == c.want) << c.name << ": " << describe(got) << ", wanted " << describe(c.want);
  }
}

TEST(ServiceMetadataVerifyRules, CombinedBrokerTypes) {
  struct Case {
    const char* name;
    std::vector<Entry> children;
    bool parentRC;
    int want;
  };
  // The result is 0 for no children, 1 when all are non-RC, 2 when all are RC, and
  // kMixedBrokerType otherwise. Deployments count towards it: the RC plan p1 with the non-RC
  // deployment d1 is mixed although it is the only plan.
  const Case cases[] = {
      {"none", {}, true, 0},
      {"all RC", {E("plan", "p1", true), E("plan", "p2", true)}, true, 2},
      {"all not RC", {E("plan", "p1", false), E("favor", "f1", false)}, false, 1},
      {"two types among the children",
       {E("plan", "p1", true), E("plan", "p2", false)},
       true,
       kMixedBrokerType},
      {"a plan whose deployments differ from it",
       {E("plan", "p1", true, "", {E("deployment", "d1", false)})},
       true,
       kMixedBrokerType},
      {"deployments of two types",
       {E("plan", "p1", true, "", {E("deployment", "d1", true), E("deployment", "d2", false)})},
       true,
       kMixedBrokerType},
      // Once mixed, a later child of the first type does not undo it.
      {"mixed stays mixed",
       {E("plan", "p1", true), E("plan", "p2", false), E("plan", "p3", false)},
       true,
       kMixedBrokerType},
  };
  for (const Case& c : cases) {
    // A fresh table for each case keeps locations of an earlier case from causing a clash.
    LocationTable locations;
    std::expected<int, Violation> got = verifyPlanOrFavors(c.children, c.parentRC, locations);
    // Dereferencing a std::expected that holds an error is undefined, so the test has to end here
    // on a violation.
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(ServiceMetadataVerifyRules, TheLocationTableIsSharedAcrossCalls) {
  LocationTable locations;
  ASSERT_EQ(
      verifyDeployments({E("deployment", "d1", true, "eu"), E("deployment", "d2", false)}, true, locations),
      kMixedBrokerType);
  // Only d1 leaves an entry. d2 has no location, so it counts towards the mixed result but is not
  // recorded, and a later deployment without a location has nothing to clash with.
  EXPECT_EQ(locations, (LocationTable{{"eu", true}}));
  // A later plan's deployment in the same location meets the first one's type.
  std::expected<int, Violation> clash =
      verifyDeployments({E("deployment", "d3", false, "eu")}, true, locations);
  ASSERT_FALSE(clash.has_value());
  EXPECT_TRUE(clash.error() == (Violation{Rule::MixedLocation, "", "eu"})) << clash.error().Name;
  // The clash with d3 must not have overwritten the entry: "eu" still stands for RC, so the RC
  // deployment d4 is accepted and gives 2.
  EXPECT_EQ(verifyDeployments({E("deployment", "d4", true, "eu")}, true, locations), 2);
}

TEST(ServiceMetadataVerifyRules, KindsThatMatter) {
  for (const char* kind : {"service", "iaas"}) EXPECT_TRUE(isOffering(E(kind, "x", true))) << kind;
  // Kinds are compared exactly, letter case included. The catalog's kind for a flavor is spelled
  // "favor", so "flavor" is refused in the list further down.
  for (const char* kind : {"plan", "favor", "Service", "deployment", ""})
    EXPECT_FALSE(isOffering(E(kind, "x", true))) << kind;
  for (const char* kind : {"plan", "favor"}) EXPECT_TRUE(isPlanOrFavor(E(kind, "x", true))) << kind;
  for (const char* kind : {"flavor", "Plan", "deployment", "alias", ""})
    EXPECT_FALSE(isPlanOrFavor(E(kind, "x", true))) << kind;
}

TEST(ServiceMetadataVerifyRules, DescriptionLanguage) {
  // The language is the part before the first underscore, matched by exact case against a fixed
  // set, with "en" for what is not in it. So "fr_FR_x" gives "fr", while "ja-JP" has no
  // underscore, is compared whole and falls back to "en", as does "_ja" with its empty first part.
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP", "ja"}, {"pt_BR", "pt"}, {"en_US", "en"}, {"", "en"},    {"JA_JP", "en"}, {"zh", "zh"},
      {"de_DE", "de"}, {"ko_KR", "ko"}, {"nl_NL", "en"}, {"_ja", "en"}, {"ja-JP", "en"}, {"fr_FR_x", "fr"},
  };
  for (const auto& [locale, want] : cases) EXPECT_EQ(getLanguage(locale), want) << locale;
}

}  // namespace
}  // namespace plugin::commands::rules
