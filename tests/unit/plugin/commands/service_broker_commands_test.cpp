// The four service-broker commands over a fake repository.

#include "plugin/commands/service_broker.h"
#include "plugin/commands/service_broker_create.h"
#include "plugin/commands/service_broker_delete.h"
#include "plugin/commands/service_broker_update.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "support/fake_context.h"
#include "support/scoped_colors.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plugin::commands {
namespace {

using sdk::common::Error;
using sdk::common::Fail;
using sdk::common::Result;
using sdk::common::json::RawObject;

// What the fake repository holds and the calls it received, one line each.
struct FakeBrokers {
  // FindByName reads this with at(), which throws for an absent key, so a test stores the broker
  // first or sets error.
  std::map<std::string, models::ServiceBroker> brokers;
  std::vector<std::string> warnings;
  Error error;  // returned by every call when set
  // Written before error is looked at, so a call that fails is recorded too.
  std::vector<std::string> calls;
};

// A thin front over a FakeBrokers that lives elsewhere: the command gets its own instance from the
// factory, while the recorded calls stay where the test can read them.
class FakeServiceBrokers : public api::ServiceBrokers {
 public:
  explicit FakeServiceBrokers(FakeBrokers& b) : b_(b) {}

  Result<std::vector<std::string>> Create(const RawObject& params, bool noBilling) override {
    // to_string promotes the bool to int, which is why the expected lines read noBilling=0 or
    // noBilling=1.
    b_.calls.push_back("Create " + params.Compact() + " noBilling=" + std::to_string(noBilling));
    if (b_.error) return Fail(b_.error);
    return b_.warnings;
  }
  Error DeleteByName(const std::string& name) override {
    b_.calls.push_back("DeleteByName " + name);
    return b_.error;
  }
  Result<models::ServiceBroker> FindByName(const std::string& name) override {
    b_.calls.push_back("FindByName " + name);
    if (b_.error) return Fail(b_.error);
    return b_.brokers.at(name);
  }
  Result<std::vector<std::string>> Update(const std::string& name, const RawObject& params,
                                          bool noSyndication, bool allowRename) override {
    b_.calls.push_back("Update " + name + " " + params.Compact() + " noSyndication=" +
                       std::to_string(noSyndication) + " allowRename=" + std::to_string(allowRename));
    if (b_.error) return Fail(b_.error);
    return b_.warnings;
  }

 private:
  FakeBrokers& b_;
};

using Flags = std::map<std::string, std::string, std::less<>>;

struct BrokerOutcome {
  std::string out;
  std::string error;  // "" for success
};

// GoogleTest builds a new fixture for each test, so context and brokers start fresh there. Within
// one test they last across Run calls: calls keeps growing, and a changed warnings or error stays
// in force until it is set again.
class ServiceBrokerCommands : public ::testing::Test {
 protected:
  // Builds a new command, UI and pair of streams per call and keeps the order of Setup first, then
  // Run. State that has to last from one call to the next belongs in the fixture.
  template <typename Command>
  BrokerOutcome Run(std::vector<std::string> args, Flags flags = {}, std::string input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    auto ui = sdk::skyloft::terminal::NewUI(in, out);
    // The factory ignores the context it is given and makes a fake that writes into the fixture's
    // brokers. Capturing this works because the command is gone before Run returns.
    Command command(
        [this](sdk::plugin::PluginContext&) { return std::make_unique<FakeServiceBrokers>(brokers); });
    command.Setup(*ui, context);
    Error err = command.Run(sdk::common::cli::Context(std::move(args), std::move(flags)));
    return {out.str(), sdk::common::ErrorText(err)};
  }

  support::ScopedColors colors{false};
  support::PublicCloudContext context;
  FakeBrokers brokers;
};

// The user's text, and the object as the repository must be handed it:
// white space out, everything else (a number beyond a double's range
// included) as written.
const std::string kValid =
    "{ \"name\": \"b1\", \"broker_url\": \"https://b\",\n  \"ignoreVisibilities\": true, \"extra\": [ 1e400 "
    "] }";
// The form that the recorded calls are compared with; it has to change together with kValid. The
// number 1e400 is the same text in both.
const std::string kValidCompact =
    R"({"name":"b1","broker_url":"https://b","ignoreVisibilities":true,"extra":[1e400]})";

// Whether the command's parseArgs accepts the command line; a refusal must
// be ErrInvalidUsage.
template <typename Command>
bool parses(const sdk::common::cli::Context& c) {
  auto got = Command().parseArgs(c);
  if (!got) {
    EXPECT_EQ(got.error(), errors::ErrInvalidUsage);
  }
  return got.has_value();
}

TEST_F(ServiceBrokerCommands, ArgumentRules) {
  struct Case {
    std::string name;
    // Points at one instance of parses per command type, which lets a single table cover the four
    // commands.
    bool (*parses)(const sdk::common::cli::Context&);
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {"show none", parses<ServiceBroker>, {}, false},
      {"show one", parses<ServiceBroker>, {"b"}, true},
      {"show two", parses<ServiceBroker>, {"b", "c"}, false},
      {"create none", parses<ServiceBrokerCreate>, {}, false},
      {"create one", parses<ServiceBrokerCreate>, {"{}"}, true},
      {"create two", parses<ServiceBrokerCreate>, {"{}", "x"}, false},
      {"update one", parses<ServiceBrokerUpdate>, {"b"}, false},
      {"update two", parses<ServiceBrokerUpdate>, {"b", "{}"}, true},
      {"update three", parses<ServiceBrokerUpdate>, {"b", "{}", "x"}, false},
      {"delete none", parses<ServiceBrokerDelete>, {}, false},
      {"delete one", parses<ServiceBrokerDelete>, {"b"}, true},
      {"delete two", parses<ServiceBrokerDelete>, {"b", "c"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parses(sdk::common::cli::Context(c.args, {})), c.ok) << c.name;

  // Flags land in the options.
  auto create = ServiceBrokerCreate().parseArgs(sdk::common::cli::Context({"j"}, {{"no-billing", "true"}}));
  // A refusal has to end the test here, as the next line reads the value.
  ASSERT_TRUE(create);
  EXPECT_EQ(*create, (ServiceBrokerCreateOptions{.JSON = "j", .NoBilling = true}));
  auto update = ServiceBrokerUpdate().parseArgs(
      sdk::common::cli::Context({"b", "j"}, {{"no-syndication", "true"}, {"allow-rename", "true"}}));
  ASSERT_TRUE(update);
  EXPECT_EQ(*update, (ServiceBrokerUpdateOptions{
                         .Name = "b", .JSON = "j", .NoSyndication = true, .AllowRename = true}));
  auto del = ServiceBrokerDelete().parseArgs(sdk::common::cli::Context({"b"}, {{"f", "true"}}));
  ASSERT_TRUE(del);
  EXPECT_EQ(*del, (ServiceBrokerDeleteOptions{.Name = "b", .Force = true}));
}

TEST_F(ServiceBrokerCommands, ShowPrintsTheBroker) {
  brokers.brokers["b1"] = {"b1", "ops(7)", "acme(o-1)"};
  // The empty third value is the one shown as "Not defined" under Owning Organization.
  brokers.brokers["b2"] = {"b2", "svc", ""};
  BrokerOutcome o = Run<ServiceBroker>({"b1"});
  EXPECT_EQ(o.error, "");
  // Cells are padded to the column's widest text plus three spaces. The longest labels have 20
  // characters, so "Creator:" with its 8 is followed by 15 spaces and the values line up after 23.
  EXPECT_EQ(o.out,
            "Getting the info of service broker 'b1'...\nOK\n"
            "                          \n"
            "Service Broker Name:   b1   \n"
            "Creator:               ops(7)   \n"
            "Owning Organization:   acme(o-1)   \n\n");
  o = Run<ServiceBroker>({"b2"});
  EXPECT_NE(o.out.find("Owning Organization:   Not defined   \n\n"), std::string::npos) << o.out;

  // From here FindByName fails before it touches the map. The progress line is already out by
  // then, so the output ends without "OK" and the message comes back as the error.
  brokers.error = errors::NewModelNotFoundError("Service broker 'zz' was not found.");
  o = Run<ServiceBroker>({"zz"});
  EXPECT_EQ(o.out, "Getting the info of service broker 'zz'...\n");
  EXPECT_EQ(o.error, "Service broker 'zz' was not found.");
}

TEST_F(ServiceBrokerCommands, NothingHappensBeforeTheLoginCheck) {
  context.uaa_token = "";
  const std::string notLoggedIn = "Not logged in. Use 'sk login' to log in.";
  EXPECT_EQ(Run<ServiceBroker>({"b"}).error, notLoggedIn);
  // Not even the input is read: a missing file would be a different error.
  EXPECT_EQ(Run<ServiceBrokerCreate>({"missing.json"}).error, notLoggedIn);
  EXPECT_EQ(Run<ServiceBrokerUpdate>({"b", "missing.json"}).error, notLoggedIn);
  // An answer is supplied so that a prompt, if one came, would be accepted; the empty output shows
  // that the command gives up before asking.
  BrokerOutcome del = Run<ServiceBrokerDelete>({"b"}, {}, "yes\n");
  EXPECT_EQ(del.error, notLoggedIn);
  EXPECT_EQ(del.out, "");
  EXPECT_TRUE(brokers.calls.empty());
}

TEST_F(ServiceBrokerCommands, CreateSaysTheWarningsInOrder) {
  // White space around the argument must not matter: it is still taken as JSON and not as a file
  // name.
  BrokerOutcome o = Run<ServiceBrokerCreate>({"  " + kValid + "\n"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out, "Creating service broker 'b1'...\nOK\nService broker 'b1' was created.\n\n");

  // The percent sign checks that a warning is printed as data and not read as a format string; the
  // order given here is the order expected below.
  brokers.warnings = {"plan %d dropped", "second"};
  support::TempDir dir;
  support::WriteFile(dir.Path("b.json"), "   " + kValid);
  o = Run<ServiceBrokerCreate>({dir.Path("b.json")}, {{"no-billing", "true"}});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out,
            "Creating service broker 'b1'...\nOK\n\n"
            "Service broker 'b1' was created with the following warnings:\nplan %d dropped\nsecond\n\n");
  // One list covers both runs. The text argument and the file lead to the same compact object, and
  // the flag turns noBilling from 0 to 1.
  EXPECT_EQ(brokers.calls, (std::vector<std::string>{"Create " + kValidCompact + " noBilling=0",
                                                     "Create " + kValidCompact + " noBilling=1"}));
}

TEST_F(ServiceBrokerCommands, InputErrorsSendNothing) {
  struct Case {
    std::vector<std::string> args;
    // Picks the command. An update's args start with the broker's name, followed by the JSON or
    // its file.
    bool update;
    std::string error;
  };
  const Case cases[] = {
      {{R"({"name":"b1"})"}, false, "Service broker's URL is required."},
      {{"nope.json"}, false, "File 'nope.json' does not exist."},
      {{"b1", R"({"name":"b1","broker_url":"u"})"}, true, "Service broker's visibilities are required."},
      {{"b1", R"({"name":5})"},
       true,
       "Invalid service broker JSON: cannot decode number 5 into field ServiceBrokerParams.name of type "
       "string"},
      // The rename rule compares exactly.
      {{"B1", kValid},
       true,
       "Cannot rename the service broker. Please check the 'name' property or specify --allow-rename flag."},
  };
  for (const Case& c : cases) {
    BrokerOutcome o = c.update ? Run<ServiceBrokerUpdate>(c.args) : Run<ServiceBrokerCreate>(c.args);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.out, "");
  }
  EXPECT_TRUE(brokers.calls.empty());
}

// The messages and the repository call use the name from the command line, not the one in the
// JSON: with the argument "old name" and the JSON name "b1", both say "old name".
TEST_F(ServiceBrokerCommands, UpdateNamesThePresentBroker) {
  BrokerOutcome o = Run<ServiceBrokerUpdate>({"b1", kValid}, {{"no-syndication", "true"}});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out, "Updating service broker 'b1'...\nOK\nService broker 'b1' was updated.\n\n");

  brokers.warnings = {"w1"};
  o = Run<ServiceBrokerUpdate>({"old name", kValid}, {{"allow-rename", "true"}});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.out,
            "Updating service broker 'old name'...\nOK\n\n"
            "Service broker 'old name' was updated with the following warnings:\nw1\n\n");
  EXPECT_EQ(brokers.calls, (std::vector<std::string>{
                               "Update b1 " + kValidCompact + " noSyndication=1 allowRename=0",
                               "Update old name " + kValidCompact + " noSyndication=0 allowRename=1",
                           }));

  // Set after the calls were compared, so the third update does not upset that list. The warnings
  // from before are still stored, but the fake returns the error first.
  brokers.error = sdk::common::NewError("Error response from server.");
  o = Run<ServiceBrokerUpdate>({"b1", kValid});
  EXPECT_EQ(o.out, "Updating service broker 'b1'...\n");
  EXPECT_EQ(o.error, "Error response from server.");
}

// Declined, empty and unrecognised answers lead to no repository call, and the first two end
// without an error. A broker that is not found is reported in the output and still counts as
// success, whereas the other repository error is returned.
TEST_F(ServiceBrokerCommands, DeleteAsksFirst) {
  // The answer read from the input shows up after the prompt in the output, so the expected texts
  // include it.
  const std::string prompt = "Are you sure you want to delete the service broker 'b 1'? (yes/no) > ";
  struct Case {
    std::string name;
    Flags flags;
    std::string input;
    // Copied into brokers.error for the row; null stands for a repository that succeeds.
    Error repoError;
    std::string out, error;
    size_t calls;
  };
  const Case cases[] = {
      {"declined", {}, "no\n", nullptr, prompt + "no\n", "", 0},
      {"empty answer", {}, "\n", nullptr, prompt + "\n", "", 0},
      {"bad answer", {}, "maybe\n", nullptr, prompt + "maybe\n", "input must be 'y', 'n', 'yes' or 'no'", 0},
      {"confirmed",
       {},
       "yes\n",
       nullptr,
       prompt + "yes\nDeleting service broker 'b 1'...\nOK\nService broker 'b 1' was deleted.\n",
       "",
       1},
      {"forced",
       {{"f", "true"}},
       "",
       nullptr,
       "Deleting service broker 'b 1'...\nOK\nService broker 'b 1' was deleted.\n",
       "",
       1},
      {"missing",
       {{"f", "true"}},
       "",
       errors::NewModelNotFoundError("Service broker 'b 1' was not found."),
       "Deleting service broker 'b 1'...\nService broker 'b 1' was not found.\n",
       "",
       1},
      {"server error",
       {{"f", "true"}},
       "",
       sdk::common::NewError("boom"),
       "Deleting service broker 'b 1'...\n",
       "boom",
       1},
  };
  for (const Case& c : cases) {
    // The fixture outlives the row: without clearing, the count would include the calls of the
    // rows before.
    brokers.calls.clear();
    brokers.error = c.repoError;
    BrokerOutcome o = Run<ServiceBrokerDelete>({"b 1"}, c.flags, c.input);
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(o.error, c.error) << c.name;
    EXPECT_EQ(brokers.calls.size(), c.calls) << c.name;
  }
}

}  // namespace
}  // namespace plugin::commands
