/*
 * These tests run the reload command against a fake catalog that logs its calls as text. The
 * command looks the entry up by ID, announces the refresh, and then asks the catalog to reload it
 * under its original name, or its plain name when there is no original. The checks cover the
 * output, the error and the call log, so they also fix the order in which arguments, login and
 * entry are checked.
 */
#include "plugin/commands/reload_cf_service.h"

#include "unit/plugin/testing_fakes.h"

#include "sdk/skyloft/terminal/color.h"
#include "sdk/skyloft/terminal/ui.h"
#include "support/fake_context.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plugin::commands {
namespace {

using plugin::testing::FakeCatalog;
using FakeContext = support::PublicCloudContext;
using plugin::testing::FakeRepositoryFactory;

// Everything observable from one run: a test can check that a failure stopped before the terminal
// or the catalog was touched.
struct ReloadOutcome {
  std::string out;
  std::string error;  // empty for success
  std::vector<std::string> calls;
};

ReloadOutcome reload(FakeCatalog& catalog, FakeContext& context, std::vector<std::string> args, bool global) {
  std::istringstream in;
  std::ostringstream out;
  auto ui = sdk::skyloft::terminal::NewUI(in, out);
  ReloadCFService cmd(FakeRepositoryFactory(catalog));
  cmd.Setup(*ui, context);
  std::map<std::string, std::string, std::less<>> values;
  // The flag is left out rather than set to "false", as when a user does not type it.
  if (global) values["global"] = "true";
  sdk::common::Error err = cmd.Run(sdk::common::cli::Context(std::move(args), std::move(values)));
  // The log belongs to the catalog and is copied here; the callers make a new catalog for each
  // case so that calls do not add up.
  return {out.str(), sdk::common::ErrorText(err), catalog.calls};
}

models::Entry entry(std::string id, std::string name, std::string originalName) {
  models::Entry e;
  e.ID = std::move(id);
  e.Name = std::move(name);
  e.Metadata.OriginalName = std::move(originalName);
  return e;
}

TEST(ReloadCFService, ReloadsUnderTheOriginalNameOrTheName) {
  sdk::skyloft::terminal::SetUserAskedForColors("false");
  sdk::skyloft::terminal::InitColorSupport();
  struct Case {
    models::Entry entry;
    bool global;
    std::vector<std::string> calls;
  };
  // The lookup always comes first and carries the same global setting as the reload. The name
  // "100%s" must arrive unchanged, which would fail if it were used as a format string.
  const Case cases[] = {
      {entry("e1", "shown-name", "cf-name"),
       false,
       {"DrillDown e1 0 global=0", "ReloadFromCF cf-name e1 global=0"}},
      {entry("e1", "shown-name", ""),
       false,
       {"DrillDown e1 0 global=0", "ReloadFromCF shown-name e1 global=0"}},
      {entry("e1", "100%s", ""), true, {"DrillDown e1 0 global=1", "ReloadFromCF 100%s e1 global=1"}},
  };
  for (const Case& c : cases) {
    FakeCatalog catalog;
    FakeContext context;
    catalog.entries[c.entry.ID] = c.entry;
    ReloadOutcome o = reload(catalog, context, {c.entry.ID}, c.global);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.out, "Refreshing service details...\nOK\nUpdate is successful\n");
    EXPECT_EQ(o.calls, c.calls);
  }
}

TEST(ReloadCFService, FailuresAndTheirOrder) {
  sdk::skyloft::terminal::SetUserAskedForColors("false");
  sdk::skyloft::terminal::InitColorSupport();
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool loggedIn;
    bool reloadFails;
    std::string out, error;
    size_t calls;
  };
  // The call count shows how far a run got: 0 is stopped before the catalog, 1 is a failed lookup,
  // 2 is a refused reload. The refresh line appears only once the entry is found, and a refused
  // reload leaves it without an OK.
  const Case cases[] = {
      // The argument count is checked before the login.
      {"two arguments", {"a", "b"}, false, false, "", "Invalid usage", 0},
      {"not logged in", {"e1"}, false, false, "", "Not logged in. Use 'sk login' to log in.", 0},
      {"no argument", {}, true, false, "", "Incorrect usage. Must specify entry ID", 0},
      {"empty argument", {""}, true, false, "", "Incorrect usage. Must specify entry ID", 0},
      {"unknown entry", {"missing"}, true, false, "", "[404] no entry missing", 1},
      {"reload refused", {"e1"}, true, true, "Refreshing service details...\n", "[409] busy", 2},
  };
  for (const Case& c : cases) {
    FakeCatalog catalog;
    FakeContext context;
    // An empty token is what makes the context count as not logged in.
    context.uaa_token = c.loggedIn ? "bearer uaa" : "";
    catalog.entries["e1"] = entry("e1", "n", "");
    if (c.reloadFails) catalog.reloadError = sdk::common::NewError("[409] busy");
    ReloadOutcome o = reload(catalog, context, c.args, false);
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(o.error, c.error) << c.name;
    EXPECT_EQ(o.calls.size(), c.calls) << c.name;
  }
}

TEST(ReloadCFServiceArgs, Table) {
  struct Case {
    std::vector<std::string> args;
    bool global;
    std::optional<ReloadCFServiceOptions> want;  // none: "Invalid usage"
  };
  // Only a surplus argument fails in parsing. No argument and an empty one both give an empty ID,
  // which lets the login error take precedence over the missing ID.
  const Case cases[] = {
      {{"e1"}, false, ReloadCFServiceOptions{"e1", false}},
      {{"e1"}, true, ReloadCFServiceOptions{"e1", true}},
      // A missing ID is reported by run, after the login check.
      {{}, false, ReloadCFServiceOptions{"", false}},
      {{""}, true, ReloadCFServiceOptions{"", true}},
      {{"a", "b"}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string, std::less<>> values;
    if (c.global) values["global"] = "true";
    sdk::common::Result<ReloadCFServiceOptions> got =
        ReloadCFService().parseArgs(sdk::common::cli::Context(c.args, std::move(values)));
    if (!c.want) {
      ASSERT_FALSE(got);
      EXPECT_EQ(sdk::common::ErrorText(got.error()), "Invalid usage");
      continue;
    }
    ASSERT_TRUE(got) << c.args.size();
    EXPECT_TRUE(*got == *c.want) << c.args.size();
  }
}

}  // namespace
}  // namespace plugin::commands
