// What the service-offering and template-registry commands share, run as
// the host runs them against a loopback fake console: the number of
// arguments is checked before any request, and the console's error body
// fails a command after its progress message.

#include "e2e/console_e2e.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

TEST(ConsoleCommandsEndToEnd, WrongArgumentCountsSendNothing) {
  FakeServer console;
  Home home;
  // Each line has too few or too many arguments, and -f does not count as one:
  // "service-offering-delete -f" has none and "a b -f" has two, where one is wanted.
  // template-register wants two, so it is tried with one and three.
  const std::vector<std::string> commandLines[] = {
      {"service-offering"},
      {"service-offering", "a", "b"},
      {"service-offering-delete", "-f"},
      {"service-offering-delete", "a", "b", "-f"},
      {"template-register", "go"},
      {"template-register", "go", "u", "extra"},
      {"template-deregister"},
      {"template-deregister", "a", "b", "-f"},
  };
  for (const std::vector<std::string>& args : commandLines) {
    support::ProcessResult r = runOnConsole(home, console, args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args.size() << r.out;
    // rfind with position 0 can match only at the start, so this is a prefix check that leaves the
    // text after it open.
    EXPECT_EQ(r.out.rfind("FAILED\nIncorrect Usage.\n", 0), 0u) << r.out;
  }
  // The console is shared by the whole loop, so this one check covers every run above.
  EXPECT_TRUE(console.Requests().empty());
}

TEST(ConsoleCommandsEndToEnd, ServerErrorBodiesFailEachCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string method, path;  // of the request the console refuses
    std::string progress;
  };
  // "service-offering db" requests the same path as the full list, so the label shows only in its
  // progress line. The delete and deregister cases pass -f because no answer is given on standard
  // input.
  const Case cases[] = {
      {{"service-offerings"}, "GET", "/rest/v2/services", "Listing Skyloft public service offerings...\n"},
      {{"service-offering", "db"},
       "GET",
       "/rest/v2/services",
       "Getting the info of service offering 'db'...\n"},
      {{"service-offering-delete", "db", "-f"},
       "DELETE",
       "/rest/services/deleteServiceOffering/db",
       "Deleting service offering 'db'...\n"},
      {{"template-registry"}, "GET", "/rest/templates/registry", "Listing Skyloft template registry...\n"},
      {{"template-register", "go", "u"}, "PUT", "/rest/templates/go", "Registering template 'go'...\n"},
      {{"template-deregister", "go", "-f"},
       "DELETE",
       "/rest/templates/go",
       "Deregistering template 'go'...\n"},
  };
  FakeServer console;
  // The first two cases register the same method and path with equal answers, so it does not
  // matter which of them serves a run.
  for (const Case& c : cases)
    console.On(c.method, c.path, reply(403, R"({"statusCode": 403, "message": "admins only"})"));
  Home home;
  for (const Case& c : cases) {
    support::ProcessResult r = runOnConsole(home, console, c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << r.out;
    // The description is the "message" of the JSON body with a full stop added: "admins only"
    // becomes "admins only.". The HTTP status and the body's statusCode are both 403, so this text
    // does not tell which one is printed.
    EXPECT_EQ(
        r.out,
        c.progress + "FAILED\nError response from server.\nStatus code: 403\nDescription: admins only.\n\n")
        << c.args[0];
  }
}

// With nothing but the API endpoint to go by, the console address is its
// "console" sibling; from an IP address that is no host, and the error says
// where the address came from instead of failing to resolve it.
TEST(ConsoleCommandsEndToEnd, AConsoleAddressDerivedFromAnIPAddressIsNamedAsDerived) {
  FakeServer unused{FakeServer::StrictOptions()};
  Home home;
  support::WriteFile(
      home.Path() + "/.skyloft/.cf/config.json",
      R"({"ConfigVersion": 3, "Target": "https://10.0.0.5", "APIVersion": "2.0", "AccessToken": "bearer uaa-token"})");
  support::ProcessResult r = runPlugin({"service-offerings"}, environment(home, unused));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      "Listing Skyloft public service offerings...\nFAILED\nThe console address https://console.0.0.5 is "
      "derived from the API endpoint https://10.0.0.5, whose host is an IP address, so it names no host. "
      "Set the console address with 'sk catalog console-api'.\n\n");
  EXPECT_TRUE(unused.Requests().empty());
}

}  // namespace
