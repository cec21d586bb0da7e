/*
 * Runs the commands that list, show and delete service offerings against an in-memory console and
 * compares their exact output, their error and the calls they make. A command test sets up a
 * FakeConsole, passes factoryFor(console) to a command and runs it through RunCommand, which hands
 * back the printed text and the error. The fakes built by the factory keep no data of their own
 * but read and write that one console, so a test can change the answers between runs and inspect
 * the calls afterwards. The console must outlive the commands built on it. Argument parsing is
 * tested without a console.
 */
#include "plugin/commands/service_offerings.h"

#include "unit/plugin/commands/run_command.h"

#include "plugin/commands/service_offering.h"
#include "plugin/commands/service_offering_delete.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "sdk/skyloft/terminal/prompt.h"
#include "support/fake_context.h"

#include <gtest/gtest.h>

namespace plugin::commands {
namespace {

using FakeContext = support::PublicCloudContext;
using testing::RunCommand;

// The console's offerings and the calls made to them.
struct FakeConsole {
  // List returns these in this order. FindByName takes the first exact label match, so a second
  // entry with the same label would never be found.
  std::vector<models::ServiceOffering> offerings;
  // Null means success. listError fails both List and FindByName, while deleteError affects
  // DeleteByName alone.
  sdk::common::Error listError, deleteError;
  // One entry per call, in order, with the label after the method name, as in "DeleteByName my
  // db". The entry is added before the error is looked at, so failed calls are logged too.
  std::vector<std::string> calls;
};

class FakeServiceOfferings : public api::ServiceOfferings {
 public:
  explicit FakeServiceOfferings(FakeConsole& console) : c_(console) {}

  // Returns the preset error without searching or changing the offerings, so a deletion that finds
  // nothing has to be set up through deleteError.
  sdk::common::Error DeleteByName(const std::string& label) override {
    c_.calls.push_back("DeleteByName " + label);
    return c_.deleteError;
  }
  // A preset listError wins over the search. Without a match the not-found error is built here, so
  // an empty console is enough to produce that case.
  sdk::common::Result<models::ServiceOffering> FindByName(const std::string& label) override {
    c_.calls.push_back("FindByName " + label);
    if (c_.listError) return sdk::common::Fail(c_.listError);
    for (const models::ServiceOffering& o : c_.offerings)
      if (o.Label == label) return o;
    return sdk::common::Fail(
        errors::NewModelNotFoundError("Service offering '" + label + "' was not found."));
  }
  sdk::common::Result<std::vector<models::ServiceOffering>> List() override {
    c_.calls.push_back("List");
    if (c_.listError) return sdk::common::Fail(c_.listError);
    return c_.offerings;
  }

 private:
  FakeConsole& c_;
};

api::ServiceOfferingsFactory factoryFor(FakeConsole& console) {
  // The console is captured by reference, not copied: errors set after the factory was made still
  // take effect, and a console that goes out of scope first would leave the lambda dangling.
  return [&console](sdk::plugin::PluginContext&) -> std::unique_ptr<api::ServiceOfferings> {
    return std::make_unique<FakeServiceOfferings>(console);
  };
}

models::ServiceOffering fullOffering() {
  // Designated initializers must follow the order in which the model declares its fields, so
  // reordering them there stops this from compiling.
  return {
      .GUID = "g-1",
      .Created = "2016-01-01T10:00:00Z",
      .Updated = "2016-02-02T10:00:00Z",
      .Label = "db",
      .Provider = "core",
      .Version = "1.2",
      .URL = "https://u",
      .InfoURL = "https://i",
      .DocumentURL = "https://d",
      .ServiceBrokerGUID = "b-1",
      .ServicePlansURL = "/v2/services/g-1/service_plans",
      .Tags = {"sql", "relational", "100%"},
      .Requires = {"syslog"},
      .IsActive = true,
      .IsBindable = false,
      .IsPlanUpdateable = true,
      .Description = "short",
      .LongDescription = "long",
  };
}

// Only the label, the booleans and one timestamp are set.
models::ServiceOffering sparseOffering() {
  models::ServiceOffering o;
  o.Label = "cache";
  o.Created = "2017-03-03";
  // IsActive and IsPlanUpdateable keep the model's defaults, which the expected output shows as
  // No. This is the reverse of fullOffering, so the two rows together cover Yes and No for each
  // boolean.
  o.IsBindable = true;
  return o;
}

TEST(ServiceOfferingsCommand, ListsEightOrTenColumnsThenAnEmptyLine) {
  FakeConsole console;
  console.offerings = {fullOffering(), sparseOffering()};
  FakeContext context;

  ServiceOfferings narrow(factoryFor(console));
  testing::Outcome o = RunCommand(narrow, context, {"ignored", "args"});
  // The message after << is evaluated only when the assertion fails, so a null o.err is not
  // dereferenced on success.
  ASSERT_EQ(o.err, nullptr) << o.err->Error();
  // A column is padded to its widest cell plus three spaces: Label takes 5 + 3 = 8 characters and
  // Created, with its 20-character timestamp, takes 23. The last column is not padded to a width
  // and just gets three trailing spaces. Empty cells still fill their column, which keeps the
  // sparse row aligned.
  EXPECT_EQ(o.out,
            "Listing Skyloft public service offerings...\n"
            "OK\n"
            "Label   Provider   Version   Active   Bindable   Plan Updateable   Created                "
            "Updated   \n"
            "db      core       1.2       Yes      No         Yes               2016-01-01T10:00:00Z   "
            "2016-02-02T10:00:00Z   \n"
            "cache                        No       Yes        No                2017-03-03                \n"
            "\n");

  ServiceOfferings wide(factoryFor(console));
  // The d option adds the two description columns. Updated is then no longer last, so it is padded
  // to 23 characters as well, even in the row where it is empty.
  o = RunCommand(wide, context, {}, {{"d", "true"}});
  ASSERT_EQ(o.err, nullptr) << o.err->Error();
  EXPECT_EQ(o.out,
            "Listing Skyloft public service offerings...\n"
            "OK\n"
            "Label   Provider   Version   Active   Bindable   Plan Updateable   Created                "
            "Updated                Description   Long Description   \n"
            "db      core       1.2       Yes      No         Yes               2016-01-01T10:00:00Z   "
            "2016-02-02T10:00:00Z   short         long   \n"
            "cache                        No       Yes        No                2017-03-03                "
            "                                     \n"
            "\n");
  // Both commands share one log, so this shows that each run fetched the list exactly once.
  EXPECT_EQ(console.calls, (std::vector<std::string>{"List", "List"}));
}

TEST(ServiceOfferingsCommand, EmptyListFailuresAndLogin) {
  struct Case {
    std::string name;
    bool loggedIn;
    sdk::common::Error listError;
    std::string out, error;
    size_t calls;
  };
  // Login is checked before anything is printed or called, hence no heading and zero calls in the
  // last row. An empty list is not an error, but a sentence takes the place of OK. On a server
  // error the heading has already been printed and stays.
  const Case cases[] = {
      {"empty", true, nullptr,
       "Listing Skyloft public service offerings...\nNo public service offerings were found.\n\n", "", 1},
      {"server error", true, sdk::common::NewError("console down"),
       "Listing Skyloft public service offerings...\n", "console down", 1},
      {"not logged in", false, nullptr, "", "Not logged in. Use 'sk login' to log in.", 0},
  };
  for (const Case& c : cases) {
    FakeConsole console;
    console.listError = c.listError;
    FakeContext context;
    if (!c.loggedIn) context.uaa_token = "";
    ServiceOfferings cmd(factoryFor(console));
    testing::Outcome o = RunCommand(cmd, context, {});
    EXPECT_EQ(o.out, c.out) << c.name;
    // ErrorText gives an empty string for a null error, which lets success and failure share one
    // comparison.
    EXPECT_EQ(sdk::common::ErrorText(o.err), c.error) << c.name;
    EXPECT_EQ(console.calls.size(), c.calls) << c.name;
  }
}

TEST(ServiceOfferingCommand, ShowsTheFieldsThatHaveValuesAndAlwaysTheBooleans) {
  FakeConsole console;
  console.offerings = {fullOffering(), sparseOffering()};
  FakeContext context;

  ServiceOffering full(factoryFor(console));
  testing::Outcome o = RunCommand(full, context, {"db"});
  ASSERT_EQ(o.err, nullptr) << o.err->Error();
  // The line of blanks is an empty table heading. "Service Broker GUID:" has 20 characters, so the
  // first column is 23 wide, and the empty last cell adds 3, making 26. Tags are joined with a
  // comma and a space, and the percent sign must come through unchanged.
  EXPECT_EQ(o.out,
            "Getting the info of service offering 'db'...\n"
            "OK\n"
            "                          \n"
            "Label:                 db   \n"
            "Provider:              core   \n"
            "Version:               1.2   \n"
            "GUID:                  g-1   \n"
            "URL:                   https://u   \n"
            "Info URL:              https://i   \n"
            "Documentation URL:     https://d   \n"
            "Service Broker GUID:   b-1   \n"
            "Service Plans URL:     /v2/services/g-1/service_plans   \n"
            "Created:               2016-01-01T10:00:00Z   \n"
            "Updated:               2016-02-02T10:00:00Z   \n"
            "Tags:                  sql, relational, 100%   \n"
            "Requires:              syslog   \n"
            "Active:                Yes   \n"
            "Bindable:              No   \n"
            "Plan Updateable:       Yes   \n"
            "Description:           short   \n"
            "Long Description:      long   \n"
            "\n");

  ServiceOffering sparse(factoryFor(console));
  o = RunCommand(sparse, context, {"cache"});
  ASSERT_EQ(o.err, nullptr) << o.err->Error();
  // Rows without a value do not count towards the width. The longest name left is "Plan
  // Updateable:" with 16 characters, so the first column shrinks to 19 and the blank heading to
  // 22.
  EXPECT_EQ(o.out,
            "Getting the info of service offering 'cache'...\n"
            "OK\n"
            "                      \n"
            "Label:             cache   \n"
            "Created:           2017-03-03   \n"
            "Active:            No   \n"
            "Bindable:          Yes   \n"
            "Plan Updateable:   No   \n"
            "\n");
}

TEST(ServiceOfferingCommand, NotFoundAndServerErrorsAreFailures) {
  FakeConsole console;
  FakeContext context;
  // The console has no offerings, so FindByName falls through to its not-found error. This command
  // returns it as a failure, unlike the delete command, which prints the message and succeeds.
  ServiceOffering missing(factoryFor(console));
  testing::Outcome o = RunCommand(missing, context, {"nope"});
  EXPECT_EQ(o.out, "Getting the info of service offering 'nope'...\n");
  EXPECT_EQ(sdk::common::ErrorText(o.err), "Service offering 'nope' was not found.");

  console.listError = sdk::common::NewError("console down");
  ServiceOffering failing(factoryFor(console));
  o = RunCommand(failing, context, {"db"});
  EXPECT_EQ(sdk::common::ErrorText(o.err), "console down");
}

TEST(ServiceOfferingDeleteCommand, ConfirmationAndOutcomes) {
  // These are std::string objects because the table below joins them to literals with +, which
  // does not work between two literals.
  const std::string question = "Are you sure you want to delete the service offering 'my db'? (yes/no) > ";
  const std::string deleting = "Deleting service offering 'my db'...\n";
  struct Case {
    std::string name;
    bool force;
    std::string input;
    sdk::common::Error deleteError;
    std::string out, error;
    std::vector<std::string> calls;
  };
  // Without force, "no" and an empty line both end the command quietly, while an answer that is
  // neither yes nor no is an error; none of them reaches the console. A missing offering is
  // printed after the progress line and counts as success. Other errors are returned, with no OK
  // printed.
  const Case cases[] = {
      {"forced",
       true,
       "",
       nullptr,
       deleting + "OK\nService offering 'my db' was deleted.\n",
       "",
       {"DeleteByName my db"}},
      {"confirmed",
       false,
       "Yes\n",
       nullptr,
       question + "Yes\n" + deleting + "OK\nService offering 'my db' was deleted.\n",
       "",
       {"DeleteByName my db"}},
      {"declined", false, "no\n", nullptr, question + "no\n", "", {}},
      {"empty answer", false, "\n", nullptr, question + "\n", "", {}},
      {"unreadable answer",
       false,
       "maybe\n",
       nullptr,
       question + "maybe\n",
       sdk::skyloft::terminal::ErrInputNotBool->Error(),
       {}},
      {"not found",
       true,
       "",
       errors::NewModelNotFoundError("Service offering 'my db' was not found."),
       deleting + "Service offering 'my db' was not found.\n",
       "",
       {"DeleteByName my db"}},
      {"server error",
       true,
       "",
       sdk::common::NewError("forbidden"),
       deleting,
       "forbidden",
       {"DeleteByName my db"}},
  };
  for (const Case& c : cases) {
    // A new console for each row keeps the calls of one case out of the next comparison.
    FakeConsole console;
    console.deleteError = c.deleteError;
    FakeContext context;
    ServiceOfferingDelete cmd(factoryFor(console));
    std::map<std::string, std::string, std::less<>> options;
    if (c.force) options["f"] = "true";
    // The text fed in as input also appears in the expected output, right after the question.
    testing::Outcome o = RunCommand(cmd, context, {"my db"}, options, c.input);
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(sdk::common::ErrorText(o.err), c.error) << c.name;
    EXPECT_EQ(console.calls, c.calls) << c.name;
  }
}

TEST(ServiceOfferingDeleteCommand, ColoursTheLabelButNotTheNotFoundMessage) {
  FakeConsole console;
  console.deleteError = errors::NewModelNotFoundError("Service offering 'db' was not found.");
  FakeContext context;
  ServiceOfferingDelete cmd(factoryFor(console));
  // The final argument turns colours on. Only the label in the progress line is wrapped in escape
  // sequences; the text of the not-found error is printed as it is.
  testing::Outcome o = RunCommand(cmd, context, {"db"}, {{"f", "true"}}, "", true);
  EXPECT_EQ(o.err, nullptr);
  EXPECT_EQ(o.out,
            "Deleting service offering '\x1b[1;36mdb\x1b[0m'...\nService offering 'db' was not found.\n");
}

TEST(ServiceOfferingCommandsArgs, Table) {
  using Options = std::map<std::string, std::string, std::less<>>;
  struct Case {
    std::vector<std::string> args;
    Options options;
    bool valid;
  };
  // Exactly one label is valid, so zero and two are rejected. The row with f goes through both
  // parsers: the show command accepts it and its options come out the same as without it.
  const Case oneLabel[] = {
      {{"db"}, {}, true},
      {{"db"}, {{"f", "true"}}, true},
      {{}, {}, false},
      {{"db", "extra"}, {}, false},
  };
  for (const Case& c : oneLabel) {
    sdk::common::cli::Context line(c.args, c.options);
    auto show = ServiceOffering().parseArgs(line);
    auto del = ServiceOfferingDelete().parseArgs(line);
    // A failed ASSERT ends the whole test, so the code below can rely on both results matching
    // c.valid.
    ASSERT_EQ(bool(show), c.valid) << c.args.size();
    ASSERT_EQ(bool(del), c.valid) << c.args.size();
    if (!c.valid) {
      EXPECT_EQ(show.error(), errors::ErrInvalidUsage);
      EXPECT_EQ(del.error(), errors::ErrInvalidUsage);
      // A rejected line holds no options, so the dereferences below must be skipped.
      continue;
    }
    EXPECT_EQ(*show, ServiceOfferingOptions{"db"});
    EXPECT_EQ(*del, (ServiceOfferingDeleteOptions{"db", c.options.contains("f")}));
  }
  // The list takes any number of arguments.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    auto list = ServiceOfferings().parseArgs(sdk::common::cli::Context(args, {{"d", "true"}}));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->ShowDescription);
  }
  EXPECT_FALSE(ServiceOfferings().parseArgs(sdk::common::cli::Context({}, {}))->ShowDescription);
}

}  // namespace
}  // namespace plugin::commands
