// The template registry commands run as the host runs them, against a
// loopback fake console.

#include "e2e/console_e2e.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Runs the registry commands through runOnConsole against a FakeServer whose answers are set
// beforehand with On, then compares the exit status, the whole printed output and the requests the
// server recorded. The first test lists a filled and then an empty registry. The second walks a
// table of register and deregister runs that share one server and one home.
TEST(TemplateRegistryEndToEnd, ListsTheRegistryOrSaysItIsEmpty) {
  FakeServer console;
  console.On(
      "GET", "/rest/templates/registry",
      reply(200,
            R"({"nodejs": "https://t.example.test/nodejs.json", "go": "https://t.example.test/go.json"})"));
  Home home;

  support::ProcessResult listed = runOnConsole(home, console, {"template-registry"});
  EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
  // The answer names nodejs before go, yet the table is expected in key order. The padding after
  // each cell is part of the comparison.
  EXPECT_EQ(listed.out,
            "Listing Skyloft template registry...\n"
            "\n"
            "ID       URL   \n"
            "go       https://t.example.test/go.json   \n"
            "nodejs   https://t.example.test/nodejs.json   \n"
            "\n");
  // The environment id arrives query-escaped: each %3A is a colon, so the value is arkwell:yq:r1.
  EXPECT_EQ(console.LastRequest().Target(), "/rest/templates/registry?env_id=arkwell%3Ayq%3Ar1");

  // Answering the same route again has to replace the first reply, or the second run would list
  // two templates.
  console.On("GET", "/rest/templates/registry", reply(200, "{}"));
  // The extra argument must neither fail the command nor change its output.
  support::ProcessResult empty = runOnConsole(home, console, {"template-registry", "ignored"});
  EXPECT_EQ(empty.status, 0) << empty.out << empty.err;
  EXPECT_EQ(empty.out, "Listing Skyloft template registry...\nTemplate registry was empty.\n");
}

TEST(TemplateRegistryEndToEnd, RegisterAndDeregister) {
  FakeServer console;
  console.On("PUT", "/rest/templates/go", reply(200, "{}"));
  console.On("DELETE", "/rest/templates/go", reply(200, ""));
  // A missing template is still a success: the run expects status 0 and a "not found" line.
  console.On("DELETE", "/rest/templates/gone", reply(404, ""));
  Home home;
  const std::string question = "Are you sure you want to deregister the template 'go'? (yes/no) > ";
  struct Case {
    std::vector<std::string> args;
    std::string input, out;
    std::string request;  // method and target; empty: nothing sent
  };
  const Case cases[] = {
      {{"template-register", "go", "https://t.example.test/go.json"},
       "",
       "Registering template 'go'...\nOK\nTemplate 'go' was registered.\n",
       "PUT /rest/templates/go?env_id=arkwell%3Ayq%3Ar1"},
      {{"template-deregister", "go", "-f"},
       "",
       "Deregistering template 'go'...\nOK\n",
       "DELETE /rest/templates/go?env_id=arkwell%3Ayq%3Ar1"},
      {{"template-deregister", "go"},
       "y\n",
       question + "y\nDeregistering template 'go'...\nOK\n",
       "DELETE /rest/templates/go?env_id=arkwell%3Ayq%3Ar1"},
      {{"template-deregister", "go"}, "n\n", question + "n\n", ""},
      {{"template-deregister", "-f", "gone"},
       "",
       "Deregistering template 'gone'...\nTemplate 'gone' not found\n",
       "DELETE /rest/templates/gone?env_id=arkwell%3Ayq%3Ar1"},
  };
  for (const Case& c : cases) {
    // The server outlives each case, so earlier requests must go before this run's are counted.
    console.ClearRequests();
    support::ProcessResult r = runOnConsole(home, console, c.args, c.input);
    EXPECT_EQ(r.status, 0) << c.args[0] << r.out << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
    std::vector<RecordedRequest> sent = console.Requests();
    // Answering "n" ends with status 0 as well, so only the absence of a request shows that
    // nothing was deleted.
    if (c.request.empty()) {
      EXPECT_TRUE(sent.empty()) << c.args[0];
      continue;
    }
    // Asserted rather than expected, because sent[0] below needs an element.
    ASSERT_EQ(sent.size(), 1u) << c.args[0];
    EXPECT_EQ(sent[0].Method + " " + sent[0].Target(), c.request);
  }
}

}  // namespace
