/*
 * Checks the catalog plug-in from the outside: its help texts, exit statuses, error output and the
 * metadata it reports to the host. Whole runs go through RunPlugin, which feeds arguments to a
 * CatalogPlugin on string streams and captures both outputs. The step from a command's error to
 * output and status is tested separately, by passing a FakeCommand to commandAction. The last test
 * covers the plug-in record types, their names and their JSON form. Expected texts are mostly
 * compared whole, so a changed space or line break in the output fails a test.
 */
#include "catalog_plugin.h"

#include "plugin/errors/errors.h"
#include "sdk/common/cli/app.h"
#include "sdk/skyloft/terminal/color.h"
#include "support/fake_context.h"

#include <gtest/gtest.h>

#include <sstream>

namespace catalog {
namespace {

struct RunOutput {
  int status;
  std::string out, err;
};

// Each call builds a new plug-in and context, so no state of theirs passes from one run to the
// next. The input stream is empty, so a command that asks a question finds end of file. The
// arguments start at the command name, without a program name.
RunOutput RunPlugin(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out, err;
  CatalogPlugin p(in, out, err);
  support::FakeContext context;
  context.color_enabled = "false";
  int status = p.Run(context, args);
  return {status, out.str(), err.str()};
}

TEST(CatalogPlugin, CommandHelpTexts) {
  struct Case {
    std::string command, want;
  };
  const Case cases[] = {
      {"service-broker-delete",
       "NAME:\n   service-broker-delete - Delete the specified service broker\n\nUSAGE:\n"
       "   skyloft catalog service-broker-delete SERVICE_BROKER_NAME [-f]\n\nOPTIONS:\n"
       "   -f  Force deletion without confirmation\n\n"},
      {"console-api",
       "NAME:\n   console-api - Set or view targeted console API endpoint\n\nUSAGE:\n"
       "   skyloft catalog console-api [API_ENDPOINT] [--unset] [--skip-ssl-validation]\n\nOPTIONS:\n"
       "   --unset                Remove console api endpoint targeting\n"
       "   --skip-ssl-validation  Skip verification of the API endpoint. Not recommended!\n\n"},
      {"service-metadata-verify",
       "NAME:\n   service-metadata-verify - Verify the service metadata in catalog. If '--service' is not "
       "provided, "
       "verify all services in catalog.\n\nUSAGE:\n"
       "   ${BINARY_NAME} service-metadata-verify [--service SERVICE_NAME]\n\nOPTIONS:\n"
       "   --service value  Target service to verify\n\n"},
      {"service-broker",
       "NAME:\n   service-broker - View the specified service broker info\n\nUSAGE:\n"
       "   skyloft catalog service-broker SERVICE_BROKER_NAME\n\n"},
      {"template-register",
       "NAME:\n   template-register - Register a new template in Skyloft template registry (admin only). "
       "Deprecated. "
       "Please refer to resource catalog commands for replacement.\n\nUSAGE:\n"
       "   skyloft catalog template-register TEMPLATE_ID TEMPLATE_URL\n\n"
       "TEMPLATE_URL points to a URL which hosts the metadata of new template.\n\n"},
  };
  for (const Case& c : cases) {
    // Both ways of asking for help must print the same text on standard output and end with status
    // 0.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"help", c.command}, {c.command, "--help"}}) {
      RunOutput r = RunPlugin(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, c.want) << c.command;
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(CatalogPlugin, DispatchStatuses) {
  // An unknown command is the one case here that writes to the error stream, and its status 3
  // keeps it apart from wrong usage, which gives 2.
  RunOutput r = RunPlugin({"no-such-command"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "No help topic for 'no-such-command'\n");

  r = RunPlugin({});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("service-metadata-verify"), std::string::npos);

  r = RunPlugin({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "skyloft catalog version 0.2.8\n");

  // Options the command does not have are rejected by the parser, before
  // the command runs: the problem is named and the status is 2.
  r = RunPlugin({"service-broker-delete", "x", "--force"});
  EXPECT_EQ(r.status, 2);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test: the
  // help that follows is checked just as far as the command's name.
  EXPECT_EQ(r.out.rfind("Incorrect Usage.\nunknown option --force\n\nNAME:\n   service-broker-delete - ", 0),
            0u)
      << r.out;
  // commandAction prints FAILED for an error returned by a command, also with status 2 for invalid
  // usage. Its absence shows that the parser refused the option first.
  EXPECT_EQ(r.out.find("FAILED"), std::string::npos);

  r = RunPlugin({"service-metadata-verify", "--service"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.rfind("Incorrect Usage.\noption --service needs a value\n\nNAME:\n", 0), 0u) << r.out;
}

// A command whose Run returns a chosen error and records what it received.
class FakeCommand : public plugin::command::Command {
 public:
  explicit FakeCommand(sdk::common::Error result) : result_(std::move(result)) {}
  plugin::command::CommandMetadata GetMetadata() override {
    return {"catalog", "fake", "Fake", "fake USAGE", {}};
  }
  sdk::common::Error Run(const sdk::common::cli::Context& c) override {
    // Copied because the context is a temporary in the caller, gone by the time the test looks at
    // the arguments.
    args = c.Args();
    return result_;
  }
  // Only the address is kept, for comparison with the UI the test created; it is valid as long as
  // that UI lives.
  void Setup(sdk::skyloft::terminal::UI& ui, sdk::plugin::PluginContext&) override { setup_ui = &ui; }

  std::vector<std::string> args;
  sdk::skyloft::terminal::UI* setup_ui = nullptr;

 private:
  sdk::common::Error result_;
};

TEST(CommandAction, MapsErrorsToOutputAndStatus) {
  // FakeCommand's metadata has no options, so its help ends after USAGE with no OPTIONS section.
  const std::string help = "NAME:\n   fake - Fake\n\nUSAGE:\n   fake USAGE\n\n";
  struct Case {
    sdk::common::Error err;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {nullptr, 0, ""},
      {plugin::errors::ErrInvalidUsage, 2, "FAILED\nIncorrect Usage.\n\n" + help},
      // Same text, different object: an ordinary error.
      {sdk::common::NewError("invalid usage"), 1, "FAILED\ninvalid usage\n\n"},
      // Data is never a format.
      {sdk::common::NewError("bad address http://x/a%20b %s %d"), 1,
       "FAILED\nbad address http://x/a%20b %s %d\n\n"},
  };
  for (const Case& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    auto ui = sdk::skyloft::terminal::NewUI(in, out);
    support::FakeContext context;
    sdk::skyloft::terminal::SetUserAskedForColors("false");
    sdk::skyloft::terminal::InitColorSupport();
    FakeCommand k(c.err);
    // Help goes to the same stream as the UI, so one string comparison also checks that FAILED and
    // the message come before the help text.
    auto help_out = sdk::common::output::NewStreamOutput(out);
    int status = commandAction(k, *ui, context, sdk::common::cli::Context({"a"}, {}), *help_out);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.str(), c.out);
    // Holds for every case, so Setup must receive this very UI, and Run the positional arguments,
    // whether or not the command then fails.
    EXPECT_EQ(k.setup_ui, ui.get());
    EXPECT_EQ(k.args, std::vector<std::string>{"a"});
  }
}

TEST(CatalogPlugin, Metadata) {
  CatalogPlugin p;
  sdk::plugin::PluginMetadata m = p.GetMetadata();
  EXPECT_EQ(m.Name, "offerkeep");
  EXPECT_EQ(m.Version.String(), "0.2.8");
  EXPECT_EQ(m.MinCliVersion.String(), "0.6.0");
  EXPECT_FALSE(m.Namespaces.has_value());
  // ASSERT and not EXPECT, since the lines below dereference the list; the size check does the
  // same for the indexing in the loop.
  ASSERT_TRUE(m.Commands.has_value());
  // The order counts as well as the names: the loop compares by position, and index 11 is used
  // again at the end for service-metadata-verify. A new command needs its place here.
  const std::vector<std::string> names = {
      "console-api",       "template-registry",     "template-register",       "template-deregister",
      "service-broker",    "service-broker-create", "service-broker-update",   "service-broker-delete",
      "service-offerings", "service-offering",      "service-offering-delete", "service-metadata-verify",
      "reload-from-cf"};
  ASSERT_EQ(m.Commands->size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const sdk::plugin::Command& c = (*m.Commands)[i];
    EXPECT_EQ(c.Name, names[i]);
    EXPECT_EQ(c.Namespace, "catalog");
    EXPECT_EQ(c.Alias, "");
    // These four commands must have no flag list at all, which differs from an empty one; the
    // others must have a list.
    bool no_options = c.Name == "template-registry" || c.Name == "template-register" ||
                      c.Name == "service-broker" || c.Name == "service-offering";
    EXPECT_EQ(c.Flags.has_value(), !no_options) << c.Name;
    if (c.Flags) {
      for (const auto& f : *c.Flags) EXPECT_FALSE(f.HasValue) << c.Name << " " << f.Name;
    }
  }
  // Flag names are recorded without the leading dashes.
  EXPECT_EQ((*m.Commands)[11].Flags->at(0).Name, "service");
}

TEST(PluginRecords, NamesAndVersions) {
  EXPECT_EQ((sdk::plugin::Namespace{"catalog", ""}).ParentName(), "");
  // The parent is everything before the last space, so "a b c" gives "a b" and a single word gives
  // an empty name.
  EXPECT_EQ((sdk::plugin::Namespace{"a b c", ""}).ParentName(), "a b");
  sdk::plugin::Command c{"catalog", "list", "", "", "", std::nullopt};
  EXPECT_EQ(c.FullNames(), std::vector<std::string>{"catalog list"});
  // With an alias there are two full names, the alias also taking the namespace in front; the
  // empty alias above added none.
  c.Alias = "ls";
  EXPECT_EQ(c.FullNames(), (std::vector<std::string>{"catalog list", "catalog ls"}));
  // An empty namespace must not leave a leading space.
  EXPECT_EQ((sdk::plugin::Command{"", "bare", "", "", "", std::nullopt}).FullName(), "bare");
  EXPECT_EQ((sdk::plugin::VersionType{0, 6, 0}).String(), "0.6.0");
  sdk::plugin::PluginMetadata m{
      "p&q", {0, 6, 0}, {1, 2, 3}, std::nullopt, std::vector<sdk::plugin::Command>{}};
  EXPECT_EQ(sdk::plugin::EncodeMetadata(m),
            R"({"Name":"p\u0026q","Version":{"Major":0,"Minor":6,"Build":0},)"
            R"("MinCliVersion":{"Major":1,"Minor":2,"Build":3},"Namespaces":null,"Commands":[]})");
}

}  // namespace
}  // namespace catalog
