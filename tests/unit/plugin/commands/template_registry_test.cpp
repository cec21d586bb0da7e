#include "plugin/commands/template_registry.h"

#include "unit/plugin/commands/run_command.h"

#include "plugin/commands/template_deregister.h"
#include "plugin/commands/template_register.h"
#include "plugin/errors/errors.h"
#include "plugin/errors/model_not_found_error.h"
#include "support/fake_context.h"

#include <gtest/gtest.h>

namespace plugin::commands {
namespace {

using FakeContext = support::PublicCloudContext;
using testing::RunCommand;

// The registry's answers and the calls made to it.
struct FakeRegistry {
  std::vector<models::TemplateRegistry> entries;
  // Null means success. The three calls share this one error, so setting it makes whichever call
  // the command uses fail.
  sdk::common::Error error;
  // Filled before the error is returned, so refused calls are logged as well.
  std::vector<std::string> calls;
};

class FakeTemplates : public api::Templates {
 public:
  explicit FakeTemplates(FakeRegistry& registry) : r_(registry) {}

  // The id is logged but not looked up in entries, so a template counts as missing only when the
  // test presets a not-found error.
  sdk::common::Error Deregister(const std::string& id) override {
    r_.calls.push_back("Deregister " + id);
    return r_.error;
  }
  sdk::common::Error Register(const std::string& id, const std::string& url) override {
    r_.calls.push_back("Register " + id + " " + url);
    return r_.error;
  }
  sdk::common::Result<std::vector<models::TemplateRegistry>> Registries() override {
    r_.calls.push_back("Registries");
    if (r_.error) return sdk::common::Fail(r_.error);
    return r_.entries;
  }

 private:
  FakeRegistry& r_;
};

api::TemplatesFactory factoryFor(FakeRegistry& registry) {
  // Captures the registry by reference, so the fakes see later changes to it and their calls
  // remain readable once a command has finished.
  return [&registry](sdk::plugin::PluginContext&) -> std::unique_ptr<api::Templates> {
    return std::make_unique<FakeTemplates>(registry);
  };
}

TEST(TemplateRegistryCommand, ListsWithEmptyLinesAroundTheTableAndNoOK) {
  struct Case {
    std::string name;
    std::vector<models::TemplateRegistry> entries;
    sdk::common::Error error;
    std::string out, failure;
  };
  // A filled table has an empty line on both sides, while the sentence for an empty registry has
  // none. The ID column is 6 + 3 = 9 characters wide because of "nodejs"; the URL column comes
  // last and only gets three trailing spaces.
  const Case cases[] = {
      {"entries",
       {{"nodejs", "https://t.example.test/nodejs.json"}, {"go", "https://t.example.test/go.json"}},
       nullptr,
       "Listing Skyloft template registry...\n\n"
       "ID       URL   \n"
       "nodejs   https://t.example.test/nodejs.json   \n"
       "go       https://t.example.test/go.json   \n"
       "\n",
       ""},
      {"empty", {}, nullptr, "Listing Skyloft template registry...\nTemplate registry was empty.\n", ""},
      {"server error",
       {},
       sdk::common::NewError("console down"),
       "Listing Skyloft template registry...\n",
       "console down"},
  };
  for (const Case& c : cases) {
    // Initialised by position as entries, error and calls, so reordering the fields of
    // FakeRegistry would break this line.
    FakeRegistry registry{c.entries, c.error, {}};
    FakeContext context;
    TemplateRegistry cmd(factoryFor(registry));
    testing::Outcome o = RunCommand(cmd, context, {"ignored"});
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(sdk::common::ErrorText(o.err), c.failure) << c.name;
  }
}

TEST(TemplateRegisterCommand, RegistersOrReturnsTheError) {
  FakeRegistry registry;
  FakeContext context;
  TemplateRegister ok(factoryFor(registry));
  testing::Outcome o = RunCommand(ok, context, {"go", "https://t.example.test/go.json"});
  EXPECT_EQ(o.err, nullptr);
  EXPECT_EQ(o.out, "Registering template 'go'...\nOK\nTemplate 'go' was registered.\n");
  // The id comes before the URL, so swapped arguments would fail here.
  EXPECT_EQ(registry.calls, std::vector<std::string>{"Register go https://t.example.test/go.json"});

  // The same registry now refuses. The progress line is printed before the call and stays, but OK
  // and the closing sentence must not follow.
  registry.error = sdk::common::NewError("not an admin");
  TemplateRegister refused(factoryFor(registry));
  o = RunCommand(refused, context, {"go", "u"});
  EXPECT_EQ(o.out, "Registering template 'go'...\n");
  EXPECT_EQ(sdk::common::ErrorText(o.err), "not an admin");

  // The refusal is still set, so getting the login message instead shows that login is checked
  // before the registry is asked. The log holds two earlier calls and has to be cleared for the
  // final emptiness check to mean anything.
  context.uaa_token = "";
  registry.calls.clear();
  TemplateRegister loggedOut(factoryFor(registry));
  o = RunCommand(loggedOut, context, {"go", "u"});
  EXPECT_EQ(sdk::common::ErrorText(o.err), "Not logged in. Use 'sk login' to log in.");
  EXPECT_TRUE(registry.calls.empty());
}

TEST(TemplateDeregisterCommand, ConfirmationAndOutcomes) {
  const std::string question = "Are you sure you want to deregister the template 'go'? (yes/no) > ";
  const std::string deregistering = "Deregistering template 'go'...\n";
  struct Case {
    std::string name;
    bool force;
    std::string input;
    sdk::common::Error error;
    std::string out, failure;
    size_t calls;
  };
  const Case cases[] = {
      {"forced", true, "", nullptr, deregistering + "OK\n", "", 1},
      {"confirmed", false, "y\n", nullptr, question + "y\n" + deregistering + "OK\n", "", 1},
      {"declined", false, "n\n", nullptr, question + "n\n", "", 0},
      {"no input", false, "", nullptr, question,
       "No answer was given: the input ended. Run the command again with -f to go ahead without a question.",
       0},
      {"input ends mid-answer", false, "ye", nullptr, question,
       "No answer was given: the input ended. Run the command again with -f to go ahead without a question.",
       0},
      {"not found", true, "", errors::NewModelNotFoundError("Template 'go' not found"),
       deregistering + "Template 'go' not found\n", "", 1},
      {"server error", true, "", sdk::common::NewError("console down"), deregistering, "console down", 1},
  };
  for (const Case& c : cases) {
    FakeRegistry registry;
    registry.error = c.error;
    FakeContext context;
    TemplateDeregister cmd(factoryFor(registry));
    std::map<std::string, std::string, std::less<>> options;
    if (c.force) options["f"] = "true";
    testing::Outcome o = RunCommand(cmd, context, {"go"}, options, c.input);
    EXPECT_EQ(o.out, c.out) << c.name;
    EXPECT_EQ(sdk::common::ErrorText(o.err), c.failure) << c.name;
    EXPECT_EQ(registry.calls.size(), c.calls) << c.name;
  }
}

TEST(TemplateCommandsArgs, Table) {
  using Args = std::vector<std::string>;
  // Zero, one and three arguments fail, which pins the command to exactly two: the id, then the
  // URL.
  for (const Args& args : {Args{}, Args{"go"}, Args{"go", "u", "x"}})
    EXPECT_EQ(TemplateRegister().parseArgs(sdk::common::cli::Context(args, {})).error(),
              errors::ErrInvalidUsage)
        << args.size();
  EXPECT_EQ(*TemplateRegister().parseArgs(sdk::common::cli::Context({"go", "u"}, {})),
            (TemplateRegisterOptions{"go", "u"}));

  // The f option skips the question but does not relax the argument count: one id is still
  // required, and a second argument is refused.
  for (const Args& args : {Args{}, Args{"go", "x"}})
    EXPECT_EQ(TemplateDeregister().parseArgs(sdk::common::cli::Context(args, {{"f", "true"}})).error(),
              errors::ErrInvalidUsage)
        << args.size();
  EXPECT_EQ(*TemplateDeregister().parseArgs(sdk::common::cli::Context({"go"}, {{"f", "true"}})),
            (TemplateDeregisterOptions{"go", true}));
  EXPECT_EQ(*TemplateDeregister().parseArgs(sdk::common::cli::Context({"go"}, {})),
            (TemplateDeregisterOptions{"go", false}));

  // Listing accepts surplus arguments, in contrast to the two commands above.
  EXPECT_TRUE(TemplateRegistry().parseArgs(sdk::common::cli::Context({"a", "b", "c"}, {})));
}

}  // namespace
}  // namespace plugin::commands
