/*
 * These tests run the console-api command from parsed arguments to terminal text and saved
 * configuration. The fixture wires the command to string streams, a logged-in context and a fake
 * server that stands for the console. Given an address, the command probes it and stores it only
 * if the probe succeeds; with the unset flag it removes the stored settings; with neither it shows
 * what is stored. The checks compare the exact output, the exact config file text and the requests
 * the server saw.
 */
#include "plugin/commands/console_api.h"

#include "plugin/errors/errors.h"
#include "sdk/skyloft/terminal/color.h"
#include "support/counting_persistor.h"
#include "support/fake_context.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace plugin::commands {
namespace {

using sdk::common::cli::Context;

class ConsoleAPITest : public ::testing::Test {
 protected:
  ConsoleAPITest() {
    // Colours are switched off before the UI is made, so that the output can be compared as plain
    // text. The request has to come before InitColorSupport, which puts it into effect.
    sdk::skyloft::terminal::SetUserAskedForColors("false");
    sdk::skyloft::terminal::InitColorSupport();
    ui = sdk::skyloft::terminal::NewUI(in, out);
    command.Setup(*ui, context);
  }

  sdk::common::Error Run(std::vector<std::string> args,
                         std::map<std::string, std::string, std::less<>> flags = {}) {
    // The stream is shared by all runs of a test, so it is emptied first and each check sees the
    // output of the latest run only.
    out.str("");
    return command.Run(Context(std::move(args), std::move(flags)));
  }

  // Declaration order matters: the streams come before the UI built on them, and the command comes
  // after the UI and context it was set up with, so it is destroyed before they are.
  std::istringstream in;
  std::ostringstream out;
  std::unique_ptr<sdk::skyloft::terminal::UI> ui;
  support::LoggedInContext context;
  ConsoleAPI command;
  support::FakeServer server{support::FakeServer::StrictOptions()};
};

TEST_F(ConsoleAPITest, SetProbesAndStoresTheNormalisedAddress) {
  server.On("GET", "/", support::Reply(200, "<html></html>", "text/html"));
  // The extra slash separates the two forms of the address: the progress line repeats it as typed,
  // while the final line and the config file have it without the slash.
  std::string typed = server.URL() + "/";

  ASSERT_EQ(Run({typed}), nullptr);

  EXPECT_EQ(out.str(), "Setting console api endpoint to " + typed +
                           "...\nOK\nConsole API endpoint: " + server.URL() + "\n");
  support::RecordedRequest probe = server.LastRequest();
  EXPECT_EQ(probe.Method, "GET");
  EXPECT_EQ(probe.Path, "/");
  EXPECT_EQ(server.Requests().size(), 1u);
  // The verification flag is written as false even though no flag was passed, so a stored address
  // always comes with an explicit setting.
  EXPECT_EQ(context.ConfigFileText(), "{\n  \"ConsoleApiEndpoint\": \"" + server.URL() +
                                          "\",\n  \"ConsoleApiSkipSSLValidation\": false\n}");

  // Viewing shows what was stored, not what the environment would choose.
  support::ScopedEnv env;
  env.Set("CONSOLE_API_ENDPOINT", "https://other.example.test");
  ASSERT_EQ(Run({}), nullptr);
  EXPECT_EQ(out.str(), "Console API endpoint: " + server.URL() + "\n");
}

TEST_F(ConsoleAPITest, FailedProbeStoresNothing) {
  server.On("GET", "/", support::Reply(404, "no console"));
  // An earlier address is in place so the test can tell "left alone" from "cleared". After the 404
  // it must still be there, and the skip flag passed with the failed attempt must not be saved
  // either.
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiEndpoint", "https://kept.example.test"), nullptr);

  sdk::common::Error err = Run({server.URL()}, {{"skip-ssl-validation", "true"}});

  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "Error response from server. Status code: 404; message: no console");
  EXPECT_EQ(out.str(), "Setting console api endpoint to " + server.URL() + "...\n");
  EXPECT_EQ(context.ConfigFileText(), "{\n  \"ConsoleApiEndpoint\": \"https://kept.example.test\"\n}");
}

TEST_F(ConsoleAPITest, UnsetIgnoresArgumentsAndSucceedsWhenNothingIsStored) {
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiEndpoint", "https://c.example.test"), nullptr);
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiSkipSSLValidation", true), nullptr);
  ASSERT_EQ(context.PluginConfig().Set("Other", "stays"), nullptr);

  // The second round finds nothing to remove and must still give the same output and leave the
  // unrelated key in place. Two arguments would be incorrect usage without the unset flag.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Run({"https://ignored.example.test", "extra"}, {{"unset", "true"}}), nullptr);
    EXPECT_EQ(out.str(), "Unsetting console api endpoint...\nOK\n\nNo console api endpoint set.\n");
    EXPECT_EQ(context.ConfigFileText(), "{\n  \"Other\": \"stays\"\n}");
  }
  EXPECT_TRUE(server.Requests().empty());
}

// The address and its verification flag change together: a kill between two
// writes could leave verification off for an address set without the flag.
TEST_F(ConsoleAPITest, SetAndUnsetWriteTheSettingsOnce) {
  server.On("GET", "/", support::Reply(200, "ok", "text/plain"));
  auto persistor = support::NewCountingPersistor(context.plugin_directory + "/config.json");
  // plugin_config is a plain pointer to the object that config holds, so it must be set again
  // whenever config is replaced. The command was set up before this swap, so it has to reach the
  // config through the context when it runs.
  context.config = sdk::plugin::NewPluginConfig(persistor);
  context.plugin_config = context.config.get();
  // This is the first save; setting the address makes it 2 and unsetting makes it 3. The stored
  // true also shows that a run without the skip flag turns verification back on.
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiSkipSSLValidation", true), nullptr);

  ASSERT_EQ(Run({server.URL()}), nullptr);
  EXPECT_EQ(persistor->saves, 2);
  EXPECT_EQ(context.ConfigFileText(), "{\n  \"ConsoleApiEndpoint\": \"" + server.URL() +
                                          "\",\n  \"ConsoleApiSkipSSLValidation\": false\n}");
  ASSERT_EQ(Run({}, {{"unset", "true"}}), nullptr);
  EXPECT_EQ(persistor->saves, 3);
  EXPECT_EQ(context.ConfigFileText(), "{}");
}

TEST_F(ConsoleAPITest, ViewWithNothingStoredGivesTheHint) {
  support::ScopedEnv env;
  // Both the environment and the host context offer an address here, and neither may be shown as
  // stored. The skip flag without an address changes nothing.
  env.Set("CONSOLE_API_ENDPOINT", "https://env.example.test");
  context.console_endpoint = "https://host.example.test";
  ASSERT_EQ(Run({}, {{"skip-ssl-validation", "true"}}), nullptr);
  EXPECT_EQ(out.str(),
            "No console api endpoint set. Use 'sk catalog console-api' to set a console endpoint.\n");
}

TEST_F(ConsoleAPITest, StoredValueOfTheWrongKindIsAnError) {
  // The stored value is the array [1], which cannot be read as a string. The error must name the
  // key, rather than the command reporting that nothing is set.
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiEndpoint", nlohmann::json::array({1})), nullptr);
  sdk::common::Error err = Run({});
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(err->Error(), ::testing::HasSubstr("ConsoleApiEndpoint"));
}

TEST_F(ConsoleAPITest, TwoEndpointsAreIncorrectUsage) {
  // The empty output and request list show that the usage check comes before the progress line and
  // the probe.
  EXPECT_EQ(Run({"a.example.test", "b.example.test"}), errors::ErrInvalidUsage);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(server.Requests().empty());
}

TEST(ConsoleAPIArgs, Table) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string, std::less<>> flags;
    std::optional<ConsoleAPIOptions> want;  // none: invalid usage
  };
  // The option values are, in order, unset, endpoint and skip validation. With unset, the skip
  // flag is dropped as well, giving true, none, false.
  const Case cases[] = {
      {{}, {}, ConsoleAPIOptions{false, std::nullopt, false}},
      {{}, {{"skip-ssl-validation", "true"}}, ConsoleAPIOptions{false, std::nullopt, true}},
      {{"c.example.test"}, {}, ConsoleAPIOptions{false, "c.example.test", false}},
      {{"c.example.test"},
       {{"skip-ssl-validation", "true"}},
       ConsoleAPIOptions{false, "c.example.test", true}},
      {{"a", "b"}, {}, std::nullopt},
      // --unset ignores the arguments, however many.
      {{"a", "b"},
       {{"unset", "true"}, {"skip-ssl-validation", "true"}},
       ConsoleAPIOptions{true, std::nullopt, false}},
  };
  for (const Case& c : cases) {
    // A new command without Setup is used, so parseArgs must work from the context alone and not
    // touch the UI or the configuration.
    sdk::common::Result<ConsoleAPIOptions> got = ConsoleAPI().parseArgs(Context(c.args, c.flags));
    if (!c.want) {
      ASSERT_FALSE(got) << c.args.size();
      EXPECT_EQ(got.error(), errors::ErrInvalidUsage);
      continue;
    }
    ASSERT_TRUE(got) << c.args.size();
    EXPECT_TRUE(*got == *c.want) << c.args.size() << " " << c.flags.size();
  }
}

}  // namespace
}  // namespace plugin::commands
