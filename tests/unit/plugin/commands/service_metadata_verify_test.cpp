/*
 * Runs the service metadata verification command from end to end over a fake catalog and compares
 * the output, the returned error and, where it matters, the requests made. service() builds an
 * offering with its children, load() splits it into the separate answers the catalog gives, and
 * runVerify() connects the command to in-memory streams and runs it. A test changes the catalog or
 * context between those steps to bring about fetch errors, stray search results or another locale.
 * Expected texts are exact, column padding included, so most tests first fix the colour setting
 * for their scope.
 */
#include "plugin/commands/service_metadata_verify.h"

#include "unit/plugin/testing_fakes.h"

#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/terminal/ui.h"
#include "support/fake_context.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace plugin::commands {
namespace {

using models::Entry;
using plugin::testing::FakeCatalog;
using FakeContext = support::PublicCloudContext;
using plugin::testing::FakeRepositoryFactory;

using plugin::testing::E;

// Fills the fields that the service block prints, with the values block() expects. Bindable is
// false between two true flags, so that printing the wrong flag on its line would show. The
// descriptions exist in English and Japanese only, which the locale test relies on.
Entry service(std::string name, bool rc, std::vector<Entry> children = {}, std::string kind = "service") {
  Entry s = E(std::move(kind), std::move(name), rc, "", std::move(children));
  s.Provider.Name = "Acme";
  s.Tags = {"db", "sql"};
  s.OverviewUI["en"].Description = "A database";
  s.OverviewUI["ja"].Description = "データベース";
  s.Metadata.Service.Active = true;
  s.Metadata.Service.Bindable = false;
  s.Metadata.Service.Provisionable = true;
  return s;
}

// Lays the services out as the catalog serves them: the search gives the
// services alone, "*" children give a service's children, and plans and
// flavors give their deployments only when asked for kind "deployment".
void load(FakeCatalog& catalog, const std::vector<Entry>& services) {
  for (const Entry& s : services) {
    // The search answer carries no children, so the command can find them only by asking for them.
    Entry bare = s;
    bare.Children.clear();
    catalog.searchResult.push_back(bare);
    std::vector<Entry> children;
    for (const Entry& c : s.Children) {
      Entry child = c;
      // Plans and flavors lose their deployments here, so a command that skipped the second
      // request would see none. A child of another kind keeps its nested children in the "*"
      // answer, as the command makes no deployment request for it.
      if (c.Kind == "plan" || c.Kind == "favor") {
        catalog.children[{c.ID, "deployment"}] = c.Children;
        child.Children.clear();
      }
      children.push_back(child);
    }
    // The entry is made even for a service without children, as an empty list.
    catalog.children[{s.ID, "*"}] = children;
  }
}

// error() turns a missing error into the empty string, so that a case table can hold the expected
// error as plain text.
struct VerifyOutcome {
  std::string out;
  sdk::common::Error err;
  std::string error() const { return sdk::common::ErrorText(err); }
};

// Setup has to come before Run, as it hands the command its UI and context. The command gets a
// factory over the caller's catalog, so the caller can read the recorded requests after the run.
// The input stream is empty, so nothing here can answer a prompt.
VerifyOutcome runVerify(FakeCatalog& catalog, FakeContext& context, std::vector<std::string> args,
            std::map<std::string, std::string, std::less<>> flags) {
  std::istringstream in;
  std::ostringstream out;
  auto ui = sdk::skyloft::terminal::NewUI(in, out);
  ServiceMetadataVerify cmd(FakeRepositoryFactory(catalog));
  cmd.Setup(*ui, context);
  sdk::common::Error err = cmd.Run(sdk::common::cli::Context(std::move(args), std::move(flags)));
  return {out.str(), err};
}

// The name goes in as the "service" option, not as an argument; the command accepts no positional
// arguments.
VerifyOutcome runService(FakeCatalog& catalog, const std::string& name) {
  FakeContext context;
  return runVerify(catalog, context, {}, {{"service", name}});
}

// The service block of service(name, rc, ...) with its children lines.
std::string block(const std::string& name, const std::string& rc, const std::string& children,
                  const std::string& description = "A database") {
  // Values start after 19 columns: the longest label, "RC Provisionable", has 16 characters and
  // three spaces follow it. The first row has an empty label and an empty value, which leaves 22
  // spaces. The kind is fixed to "service", so the block does not fit an offering built as "iaas".
  return "                      \n"
         "ID                 crn:v1:test:" +
         name +
         "   \n"
         "Name               " +
         name +
         "   \n"
         "Kind               service   \n"
         "Provider           Acme   \n"
         "Tags               db, sql   \n"
         "Description        " +
         description +
         "   \n"
         "Active             true   \n"
         "Bindable           false   \n"
         "RC Compatible      " +
         rc +
         "   \n"
         "RC Provisionable   true   \n" +
         children;
}

// Where the service block ends up depends on the verdict. For a hybrid service it is printed after
// the "passed" line and followed by an empty line; for a violation the output stops after
// "Verifying", and the block is part of the error text. A service that is consistent throughout
// prints no block.
TEST(ServiceMetadataVerify, OneService) {
  support::ScopedColors colors(false);
  struct Case {
    std::string name;
    Entry service;
    std::string out;
    std::string error;
  };
  const std::string verifying = "Verifying service db...\n";
  const std::string passed = "Verification passed for service db\n";
  // The columns of the children table fit their widest cell. With deployments the Name column is
  // as wide as "|__d1", five characters plus three spaces, so "Name" is followed by four spaces;
  // with plans alone the header is the widest and three follow.
  const Case cases[] = {
      {"no children", service("db", false), verifying + passed, ""},
      {"consistent RC service",
       service("db", true,
               {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu")}),
                E("favor", "f1", true, "", {E("deployment", "d2", true, "us")})}),
       verifying + passed, ""},
      {"hybrid RC service",
       service("db", true,
               {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu")}),
                E("plan", "p2", false, "", {E("deployment", "d2", false, "us")})}),
       verifying + passed + "Service db is hybrid.\n" +
           block("db", "true",
                 "Children           Name    Kind         ID   RC Compatible      \n"
                 "                   p1      plan         p1   true      \n"
                 "                   |__d1   deployment   d1   true      \n"
                 "                   p2      plan         p2   false      \n"
                 "                   |__d2   deployment   d2   false      \n") +
           "\n",
       ""},
      {"non-RC service with an RC plan",
       service("db", false, {E("plan", "p1", false), E("plan", "p2", true)}), verifying,
       "Inconsistent 'rc_compatible' properties found between plan p2 and its parent.\n" +
           block("db", "false",
                 "Children           Name   Kind   ID   RC Compatible      \n"
                 "                   p1     plan   p1   false      \n"
                 "                   p2     plan   p2   true      \n")},
      {"non-RC plan with an RC deployment",
       service("db", true,
               {E("plan", "p1", false, "", {E("deployment", "d1", false), E("deployment", "d2", true)})}),
       verifying,
       "Inconsistent 'rc_compatible' properties found between deployment d2 and its parent.\n" +
           block("db", "true",
                 "Children           Name    Kind         ID   RC Compatible      \n"
                 "                   p1      plan         p1   false      \n"
                 "                   |__d1   deployment   d1   false      \n"
                 "                   |__d2   deployment   d2   true      \n")},
      {"one location, two broker types in different plans",
       service("db", true,
               {E("plan", "p1", true, "", {E("deployment", "d1", true, "eu-de")}),
                E("plan", "p2", true, "", {E("deployment", "d2", false, "eu-de")})}),
       verifying,
       "Inconsistent broker types found in location eu-de. For same location, only one type of service "
       "broker is "
       "allowed.\n" +
           block("db", "true",
                 "Children           Name    Kind         ID   RC Compatible      \n"
                 "                   p1      plan         p1   true      \n"
                 "                   |__d1   deployment   d1   true      \n"
                 "                   p2      plan         p2   true      \n"
                 "                   |__d2   deployment   d2   false      \n")},
      {"a child that is neither plan nor flavor is not held to the parent but makes the service hybrid",
       service("db", false, {E("plan", "p1", false), E("alias", "a1", true)}),
       verifying + passed + "Service db is hybrid.\n" +
           block("db", "false",
                 "Children           Name   Kind    ID   RC Compatible      \n"
                 "                   p1     plan    p1   false      \n"
                 "                   a1     alias   a1   true      \n") +
           "\n",
       ""},
  };
  for (const Case& c : cases) {
    // Each case has its own catalog, as load() appends to the search result and would otherwise
    // leave the services of earlier cases in it.
    FakeCatalog catalog;
    load(catalog, {c.service});
    VerifyOutcome o = runService(catalog, "db");
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(o.error(), c.error) << c.name;
  }
}

TEST(ServiceMetadataVerify, EmptyLocationsWithDifferentTypesPassAsHybrid) {
  support::ScopedColors colors(false);
  FakeCatalog catalog;
  // d1 and d2 are of different types and both have an empty location. If that counted as a
  // location, this would be a clash; instead the service passes and is hybrid because of d2.
  load(catalog, {service("db", true,
                         {E("plan", "p1", true, "", {E("deployment", "d1", true, "")}),
                          E("plan", "p2", true, "", {E("deployment", "d2", false, "")})})});
  VerifyOutcome o = runService(catalog, "db");
  EXPECT_EQ(o.error(), "");
  EXPECT_EQ(o.out, "Verifying service db...\nVerification passed for service db\nService db is hybrid.\n" +
                       block("db", "true",
                             "Children           Name    Kind         ID   RC Compatible      \n"
                             "                   p1      plan         p1   true      \n"
                             "                   |__d1   deployment   d1   true      \n"
                             "                   p2      plan         p2   true      \n"
                             "                   |__d2   deployment   d2   false      \n") +
                       "\n");
}

TEST(ServiceMetadataVerify, FetchesTheNamedServiceAndOnlyPlanAndFlavorDeployments) {
  support::ScopedColors colors(false);
  FakeCatalog catalog;
  Entry svc = service("db", true, {E("plan", "p1", true), E("favor", "f1", true), E("alias", "a1", true)});
  load(catalog, {svc});
  // A plan of the same name and another case of the name come first; neither is the service.
  catalog.searchResult.insert(catalog.searchResult.begin(),
                              {E("plan", "db", true), E("service", "DB", true)});
  VerifyOutcome o = runService(catalog, "db");
  EXPECT_EQ(o.error(), "");
  // The whole list is compared, so an extra request fails the test too. There is none for the
  // alias a1 and none for the two entries put in front, which shows that the match needs both an
  // offering kind and the exact name. The query asks for both offering kinds, since the name alone
  // does not tell which one it is.
  EXPECT_EQ(catalog.calls, (std::vector<std::string>{
                               "Search q=db kind:service kind:iaas global=0 raw=0",
                               "GetChildren crn:v1:test:db *",
                               "GetChildren crn:v1:test:p1 deployment",
                               "GetChildren crn:v1:test:f1 deployment",
                           }));
}

TEST(ServiceMetadataVerify, NamedServiceNotFoundOrNotFetched) {
  support::ScopedColors colors(false);
  {
    FakeCatalog catalog;
    // One entry has the right name but the wrong kind, the other the right kind but a name that
    // merely begins with "db". Neither may be taken for the service.
    catalog.searchResult = {E("plan", "db", false), E("iaas", "db2", false)};
    VerifyOutcome o = runService(catalog, "db");
    EXPECT_EQ(o.out, "Verifying service db...\n");
    EXPECT_EQ(o.error(), "Service db is not found");
    // The type is checked besides the text, since callers can tell this error from others by As.
    EXPECT_NE(sdk::common::As<errors::ModelNotFoundError>(o.err), nullptr);
  }
  {
    // --service given with an empty or blank value is refused before the search.
    for (const char* name : {"", " \t"}) {
      FakeCatalog catalog;
      VerifyOutcome o = runService(catalog, name);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.error(), "SERVICE_NAME must not be empty.");
      // The output is empty as well: the blank name is refused before the "Verifying" line, unlike
      // a name that is not found.
      EXPECT_TRUE(catalog.calls.empty());
    }
  }
  {
    FakeCatalog catalog;
    // A search error comes back with its text unchanged and must not turn into "not found".
    catalog.searchError = sdk::common::NewError("[500] down");
    EXPECT_EQ(runService(catalog, "db").error(), "[500] down");
  }
  {
    FakeCatalog catalog;
    load(catalog, {service("db", true, {E("plan", "p1", true)})});
    // The service and its plan are fetched and only the last request, for the deployments of p1,
    // fails. No verdict is printed on the incomplete tree.
    catalog.childrenErrors[{"crn:v1:test:p1", "deployment"}] = sdk::common::NewError("[404] gone");
    VerifyOutcome o = runService(catalog, "db");
    EXPECT_EQ(o.out, "Verifying service db...\n");
    EXPECT_EQ(o.error(), "[404] gone");
  }
}

TEST(ServiceMetadataVerify, AllServicesGoesOnAfterAFailureAndEndsWithTheSummary) {
  support::ScopedColors colors(false);
  FakeCatalog catalog;
  // The failing service comes first, so the two after it show that the run goes on. "mq" has no
  // children and is of the other offering kind, and it passes as well.
  load(catalog, {service("db", false, {E("plan", "p1", true)}), service("mq", true, {}, "iaas"),
                 service("ok", true, {E("plan", "p2", true)})});
  // Results of other kinds are skipped without output.
  catalog.searchResult.insert(catalog.searchResult.begin() + 1, E("plan", "stray", true));
  FakeContext context;
  VerifyOutcome o = runVerify(catalog, context, {}, {});
  // In this mode the violation is printed below an "Error" line instead of being returned, with an
  // empty line before the next service.
  EXPECT_EQ(o.out,
            "Verifying all services...\n"
            "Verifying service db...\n"
            "Error\n"
            "Inconsistent 'rc_compatible' properties found between plan p1 and its parent.\n" +
                block("db", "false",
                      "Children           Name   Kind   ID   RC Compatible      \n"
                      "                   p1     plan   p1   true      \n") +
                "\n"
                "Verifying service mq...\n"
                "Verification passed for service mq\n"
                "Verifying service ok...\n"
                "Verification passed for service ok\n");
  // The returned error is just the summary; the details are already in the output. The command
  // still fails as a whole, so one bad service is enough for a non-null error.
  EXPECT_EQ(o.error(), "Error is detected. Check the messages above.");
  // Without a service name the query is left with the two kinds alone.
  EXPECT_EQ(catalog.calls.front(), "Search q=kind:service kind:iaas global=0 raw=0");

  // All passing: no error.
  FakeCatalog good;
  load(good, {service("mq", true)});
  EXPECT_EQ(runVerify(good, context, {}, {}).err, nullptr);
}

TEST(ServiceMetadataVerify, AllServicesStopsAtOnceWhenChildrenCannotBeFetched) {
  support::ScopedColors colors(false);
  FakeCatalog catalog;
  // The error is set on the middle service, so the test sees both that "a" is finished and that
  // "c" is not started.
  load(catalog, {service("a", true), service("b", true), service("c", true)});
  catalog.childrenErrors[{"crn:v1:test:b", "*"}] = sdk::common::NewError("[503] busy");
  FakeContext context;
  VerifyOutcome o = runVerify(catalog, context, {}, {});
  EXPECT_EQ(o.out,
            "Verifying all services...\n"
            "Verifying service a...\n"
            "Verification passed for service a\n"
            "Verifying service b...\n");
  // A failed request ends the run and is returned itself, with neither the "Error" line nor the
  // summary that a violation leads to. "Verifying service b..." is the last line, since it is
  // printed before the verdict can be known.
  EXPECT_EQ(o.error(), "[503] busy");
}

TEST(ServiceMetadataVerify, PercentSignsAndColours) {
  support::ScopedColors colors(false);
  {
    FakeCatalog catalog;
    // Names and descriptions are data and must not reach a formatting function as the format:
    // there "%s" and "%d" would be replaced instead of printed. The non-RC plan makes the service
    // hybrid, so the messages, the block and the table all show such text.
    Entry svc = service("db%s%d", true, {E("plan", "p%v", false)});
    svc.OverviewUI["en"].Description = "50% off %d";
    load(catalog, {svc});
    VerifyOutcome o = runService(catalog, "db%s%d");
    EXPECT_EQ(o.error(), "");
    EXPECT_EQ(
        o.out,
        "Verifying service db%s%d...\nVerification passed for service db%s%d\nService db%s%d is hybrid.\n" +
            block("db%s%d", "true",
                  "Children           Name   Kind   ID    RC Compatible      \n"
                  "                   p%v    plan   p%v   false      \n",
                  "50% off %d") +
            "\n");
  }
  // Held by pointer so that the coloured part can end with reset(), before the checks and while
  // the outer setting, made first, is still alive.
  auto coloured = std::make_unique<support::ScopedColors>(true);
  FakeCatalog catalog;
  load(catalog, {service("db", false, {E("plan", "p1", true)})});
  FakeContext context;
  VerifyOutcome o = runVerify(catalog, context, {}, {});
  coloured.reset();
  // Padding counts visible characters and not escape sequences: the coloured "ID" is followed by
  // 17 spaces, as in the plain block. Empty cells are wrapped in colour codes too, which is why
  // the first row is not blank here.
  EXPECT_EQ(o.out,
            "Verifying all services...\n"
            "Verifying service \x1b[1;36mdb\x1b[0m...\n"
            "\x1b[1;31mError\x1b[0m\n"
            "Inconsistent 'rc_compatible' properties found between \x1b[1;39mplan\x1b[0m \x1b[1;36mp1\x1b[0m "
            "and its "
            "parent.\n"
            "\x1b[1;39m\x1b[0m                   \x1b[1;39m\x1b[0m   \n"
            "\x1b[1;36mID\x1b[0m                 crn:v1:test:db   \n"
            "\x1b[1;36mName\x1b[0m               db   \n"
            "\x1b[1;36mKind\x1b[0m               service   \n"
            "\x1b[1;36mProvider\x1b[0m           Acme   \n"
            "\x1b[1;36mTags\x1b[0m               db, sql   \n"
            "\x1b[1;36mDescription\x1b[0m        A database   \n"
            "\x1b[1;36mActive\x1b[0m             true   \n"
            "\x1b[1;36mBindable\x1b[0m           false   \n"
            "\x1b[1;36mRC Compatible\x1b[0m      false   \n"
            "\x1b[1;36mRC Provisionable\x1b[0m   true   \n"
            "\x1b[1;36mChildren\x1b[0m           \x1b[1;39mName\x1b[0m   \x1b[1;39mKind\x1b[0m   "
            "\x1b[1;39mID\x1b[0m   "
            "\x1b[1;39mRC Compatible\x1b[0m      \n"
            "\x1b[1;36m\x1b[0m                   \x1b[1;36mp1\x1b[0m     plan   p1   true      \n"
            "\n");
  EXPECT_EQ(o.error(), "Error is detected. Check the messages above.");
}

TEST(ServiceMetadataVerify, ControlCharactersOfTheCatalogAreShownNotObeyed) {
  support::ScopedColors coloured(true);
  // This is the sequence by which a program sets the title of a terminal window: ESC ] 0 ; then
  // the text, ended by BEL.
  const std::string title = "\x1b]0;pwned\x07";
  // The command's own colour sequences are removed first; what is left may hold no control byte
  // but the newline. Bytes from 0x80 up pass, as they occur in ordinary UTF-8 text, so this check
  // alone would miss a control character encoded in two bytes. The loop works on unsigned bytes,
  // since a signed char would make those values negative and fail the comparison.
  auto expectNoControls = [](const std::string& text) {
    const std::string plain = sdk::skyloft::terminal::Decolorize(text);
    for (unsigned char c : sdk::common::strings::Bytes(plain))
      EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << int(c) << " in " << text;
  };
  {
    // A hybrid service: messages, the service block and its tree.
    FakeCatalog catalog;
    // The child's kind is neither plan nor flavor, so load() leaves the deployment inside it and
    // the tree is printed with both. C2 9B is the UTF-8 form of U+009B, a control character that
    // some terminals take as the start of a sequence. Both children are non-RC below an RC
    // service, which makes it hybrid and gets the block printed.
    Entry svc = service("db" + title, true,
                        {E("odd" + title, "x", false, "", {E("deployment", "d\xc2\x9b", false, "eu")})});
    // ESC [1A moves the cursor up a line and the carriage return moves it to the start, so if sent
    // as they are they would let the description overwrite other output.
    svc.OverviewUI["en"].Description = "line\x1b[1A\rover";
    load(catalog, {svc});
    VerifyOutcome o = runService(catalog, svc.Name);
    EXPECT_EQ(o.error(), "");
    expectNoControls(o.out);
    // rfind with position 0 can match at the start alone, so this is a test for a prefix. The
    // escape sequences of the colours stay real, while those in the name appear as a backslash, x
    // and two hex digits.
    EXPECT_EQ(o.out.rfind("Verifying service \x1b[1;36mdb\\x1b]0;pwned\\x07\x1b[0m...\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\x1b[1;36mDescription\x1b[0m        line\\x1b[1A\\x0dover   \n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("   odd\\x1b]0;pwned\\x07   "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\x1b[1;36m|__d\\u009b\x1b[0m   deployment "), std::string::npos) << o.out;
  }
  // An inconsistent plan: the error keeps the plug-in's colours around the
  // name shown.
  FakeCatalog catalog;
  // ESC [2J clears the screen. An RC plan below a non-RC service is a violation, so this name
  // travels in the returned error and not in the output.
  load(catalog, {service("db", false, {E("plan", "p\x1b[2J", true)})});
  VerifyOutcome o = runService(catalog, "db");
  expectNoControls(o.error());
  EXPECT_EQ(o.error().rfind("Inconsistent 'rc_compatible' properties found between \x1b[1;39mplan\x1b[0m "
                            "\x1b[1;36mp\\x1b[2J\x1b[0m and its parent.\n",
                            0),
            0u)
      << o.error();
}

TEST(ServiceMetadataVerify, DescriptionLanguageFollowsTheLocale) {
  support::ScopedColors colors(false);
  struct Case {
    std::string locale, description;
  };
  // "de_DE" selects German, for which service() has no text, and the description stays empty;
  // there is no fallback to English at this point. The fallback comes earlier, in the choice of
  // language: "JA_JP" and the empty locale both select "en".
  const Case cases[] = {{"ja_JP", "データベース"},
                        {"JA_JP", "A database"},
                        {"", "A database"},
                        {"de_DE", ""},
                        {"ja", "データベース"}};
  for (const Case& c : cases) {
    FakeCatalog catalog;
    // The non-RC plan below an RC service makes it hybrid; a consistent service would print no
    // description to look at.
    load(catalog, {service("db", true, {E("plan", "p1", false)})});
    FakeContext context;
    context.locale = c.locale;
    VerifyOutcome o = runVerify(catalog, context, {}, {{"service", "db"}});
    // The line is matched from the newline before it to its trailing spaces, so an empty expected
    // description matches just an empty one.
    EXPECT_NE(o.out.find("\nDescription        " + c.description + "   \n"), std::string::npos)
        << c.locale << "\n"
        << o.out;
  }
}

TEST(ServiceMetadataVerifyArgs, Table) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string, std::less<>> flags;
    std::optional<ServiceMetadataVerifyOptions> want;  // none: invalid usage
  };
  // No option leaves Service at its default, the form that verifies all services. A positional
  // argument is refused even beside a valid option.
  const Case cases[] = {
      {{}, {}, ServiceMetadataVerifyOptions{}},
      {{}, {{"service", "db"}}, ServiceMetadataVerifyOptions{.Service = "db"}},
      {{"extra"}, {{"service", "db"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Parsing touches neither UI nor repository, so a command without Setup will do.
    sdk::common::Result<ServiceMetadataVerifyOptions> got =
        ServiceMetadataVerify().parseArgs(sdk::common::cli::Context(c.args, c.flags));
    // The error cases end here with continue, as there is no value to dereference below.
    if (!c.want) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), errors::ErrInvalidUsage);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == *c.want) << c.flags.size();
  }
}

TEST(ServiceMetadataVerify, UsageAndGuard) {
  support::ScopedColors colors(false);
  FakeCatalog catalog;
  FakeContext context;
  EXPECT_EQ(runVerify(catalog, context, {"extra"}, {}).err, errors::ErrInvalidUsage);
  // The same context is used again with another cloud type. The arguments are valid this time, so
  // the error can come only from the guard.
  context.cloud_type = "dedicated";
  VerifyOutcome o = runVerify(catalog, context, {}, {{"service", "db"}});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.error(), "This command is only available for public cloud.");
  // One catalog serves both runs, so this shows that neither the usage error nor the guard lets a
  // request through.
  EXPECT_TRUE(catalog.calls.empty());
}

}  // namespace
}  // namespace plugin::commands
