// The four service-broker commands run through the built plug-in, the way the
// host starts it, against a loopback fake of both broker back ends.

#include "e2e/catalog_e2e.h"

#include "sdk/common/strings/strings.h"
#include "sdk/skyloft/terminal/color.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iterator>
#include <optional>

namespace {

using namespace e2e;

// Runs the plug-in as a child process against a scripted loopback server and compares exit status,
// printed text and recorded requests. A test registers its replies first, then calls Run, which
// points both back ends at that one server and builds a new environment for the call. Replies stay
// registered for the rest of the test, while Sent empties the request record, so a check of the
// last request's body or query has to come before it. Server, home directory and colour switch
// belong to the fixture and start anew in every test.
const std::string kBSS = "/slf/provisioning/catalog/v2/serviceBrokers";
// Good for create and for update: with ignoreVisibilities set, an update passes without a
// visibilities list. The name has to stay b1, because updates of b1 without --allow-rename compare
// it with the command line.
const std::string kValid = R"({"name":"b1","broker_url":"https://b.example.test","ignoreVisibilities":true})";

class ServiceBrokerE2E : public ::testing::Test {
 protected:
  // Runs the plug-in with the back end chosen by SERVICE_BROKER_ENDPOINT
  // (unset: asked of /info), feeding `input` on standard input; standard
  // error is appended to the output.
  support::ProcessResult Run(std::vector<std::string> args, std::optional<std::string> backEnd,
                             const std::string& input = "") {
    std::map<std::string, std::string> env = environment(home, server);
    env["CONSOLE_API_ENDPOINT"] = server.URL();
    env["BSS_CATALOG_API_ENDPOINT"] = server.URL();
    if (backEnd) env["SERVICE_BROKER_ENDPOINT"] = *backEnd;
    if (colors) env["SKYLOFT_COLOR"] = "true";
    if (!trace.empty()) env["SKYLOFT_TRACE"] = trace;
    return support::RunPlugin(
        {.args = std::move(args), .env = std::move(env), .input = input, .output = output});
  }

  // The paths of the requests received since the last call, with the method.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    // The raw path keeps its percent-encoding, so a broker registered as "my b" is listed as
    // "my%20b". The question mark is added only when there is a query: "GET /info" stays bare.
    for (const RecordedRequest& r : server.Requests())
      sent.push_back(r.Method + " " + r.RawPath + (r.Query.empty() ? "" : "?" + r.Query));
    // Without this, the next call would list the earlier requests again, and tests that check
    // several runs in turn would fail.
    server.ClearRequests();
    return sent;
  }

  FakeServer server{FakeServer::StrictOptions()};
  Home home;
  bool colors = false;
  std::string trace;  // SKYLOFT_TRACE when not empty
  support::Run::Output output = support::Run::Output::Merged;
};

// Without the plug-in's own colour sequences, the output holds no control
// character but the line feed.
void ExpectNoControls(const std::string& out) {
  const std::string plain = sdk::skyloft::terminal::Decolorize(out);
  // The unsigned type matters: bytes of UTF-8 text from 0x80 up would be negative as signed char
  // and be reported as control characters.
  for (unsigned char c : sdk::common::strings::Bytes(plain)) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << "byte " << int(c) << " in " << out;
  }
  // The control character U+009B is the two bytes C2 9B in UTF-8. Both pass the range check above,
  // so the pair needs a search of its own.
  EXPECT_EQ(plain.find("\xc2\x9b"), std::string::npos) << out;
}

// The back ends describe a broker with different fields, yet both replies have to end up in the
// same three-row table.
TEST_F(ServiceBrokerE2E, ShowOnBothBackEnds) {
  server.On("GET", kBSS + "/my b",
            reply(200, R"({"name":"my b","created_by":{"user_name":"ops","user_id":"7"},)"
                       R"("owningOrganization":"acme","owningOrgId":"o-1"})"));
  server.On("GET", "/rest/services/getServiceBrokerInfo/my b",
            reply(200, R"({"name":"my b","creatorId":"u-9","broker_exists":true})"));

  support::ProcessResult bss = Run({"service-broker", "my b"}, "BSS");
  EXPECT_EQ(bss.status, 0) << bss.out;
  // The blank heading line is 26 wide: the longest label, "Service Broker Name:", takes 20
  // columns, its gap 3, and the empty second heading adds another gap of 3.
  EXPECT_EQ(bss.out, "Getting the info of service broker 'my b'...\nOK\n" + std::string(26, ' ') +
                         "\nService Broker Name:   my b   \nCreator:               ops(7)   \n"
                         "Owning Organization:   acme(o-1)   \n\n");
  EXPECT_EQ(Sent(), std::vector<std::string>{"GET " + kBSS + "/my%20b"});

  support::ProcessResult console = Run({"service-broker", "my b"}, "VEX");
  EXPECT_EQ(console.status, 0) << console.out;
  // This reply has a creator id without a user name, so the id stands alone instead of the
  // name(id) form, and the missing owner becomes "Not defined".
  EXPECT_NE(console.out.find("Creator:               u-9   \nOwning Organization:   Not defined   \n\n"),
            std::string::npos)
      << console.out;
  // The console request carries the environment id, its colons encoded as %3A; the BSS request
  // above has no query at all.
  EXPECT_EQ(Sent(), std::vector<std::string>{
                        "GET /rest/services/getServiceBrokerInfo/my%20b?env_id=arkwell%3Ayq%3Ar1"});

  // A 404 on a lookup is a failure with status 1. The delete command treats the same status as
  // success.
  server.On("GET", kBSS + "/gone", reply(404, R"({"statusCode":404,"message":"no such broker"})"));
  support::ProcessResult missing = Run({"service-broker", "gone"}, "BSS");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out,
            "Getting the info of service broker 'gone'...\nFAILED\nService broker 'gone' was not found.\n\n");
}

// On BSS the body is compared byte for byte, on the console as parsed JSON, so there key order and
// spacing are left open.
TEST_F(ServiceBrokerE2E, CreateFromTextOrFileSendsTheObjectAsWritten) {
  server.On("POST", kBSS, reply(201, R"({"warnings":["w1","w2"]})"));
  // Values that decoding and writing again would change: 1e400 overflows a double, the long
  // fraction would be printed shorter, and 18446744073709551616 is one above the largest unsigned
  // 64-bit integer. The extra keys and the explicit null have to survive as well.
  const std::string withExtras =
      "{\"name\":\"b1\",\"broker_url\":\"u\",\"ignoreVisibilities\":true,\"plans\":[{\"id\":1e400,"
      "\"price\":0.1000000000000000055511151231257827,\"big\":18446744073709551616}],\"label\":"
      "\"\xE2\x82\xAC\","
      "\"note\":null}";

  // Leading blanks and a line feed must not make the argument pass for a file name. They are
  // trimmed, since the body compared below starts at the brace.
  support::ProcessResult text =
      Run({"service-broker-create", "  \n" + withExtras + "  ", "--no-billing"}, "BSS");
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out,
            "Creating service broker 'b1'...\nOK\n\nService broker 'b1' was created with the following "
            "warnings:\nw1\nw2\n\n");
  RecordedRequest sent = server.LastRequest();
  // --no-billing turns into this parameter, and nothing else is in the query.
  EXPECT_EQ(sent.Query, "noBSSProxy=true");
  EXPECT_EQ(sent.Body, withExtras);

  const std::string file = home.Path() + "/broker.json";
  // White space around the object is accepted in a file just as on the command line.
  support::WriteFile(file, "   \n" + kValid + "\n");
  server.On("POST", "/rest/services/newServiceBroker", reply(200, "{}"));
  support::ProcessResult fromFile = Run({"service-broker-create", file}, "VEX");
  EXPECT_EQ(fromFile.status, 0) << fromFile.out;
  EXPECT_EQ(fromFile.out, "Creating service broker 'b1'...\nOK\nService broker 'b1' was created.\n\n");
  sent = server.LastRequest();
  EXPECT_EQ(sent.RawPath, "/rest/services/newServiceBroker");
  EXPECT_EQ(sent.Query, "env_id=arkwell%3Ayq%3Ar1");
  EXPECT_EQ(nlohmann::json::parse(sent.Body), nlohmann::json::parse(kValid));
}

// The argument is a path, but what it names is the child's standard input, so the content has to
// be read to its end instead of relying on a file size. BSS is used because its body can be
// compared exactly.
TEST_F(ServiceBrokerE2E, JSONFromAPipe) {
  server.On("POST", kBSS, reply(201, "{}"));
  support::ProcessResult r = Run({"service-broker-create", "/dev/stdin"}, "BSS", kValid);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Creating service broker 'b1'...\nOK\nService broker 'b1' was created.\n\n");
  EXPECT_EQ(server.LastRequest().Body, kValid);
}

TEST_F(ServiceBrokerE2E, ControlCharactersOfTheServiceAreShownNotObeyed) {
  // With colours on, real escape bytes of the plug-in stand next to escaped ones from the service,
  // and the expected texts tell them apart: "\x1b" is the byte itself, "\\x1b" the four visible
  // characters.
  colors = true;
  // A window title, a screen clear, a C1 control sequence introducer and a
  // clipboard write, in names, a warning and an error description.
  server.On("GET", kBSS + "/b1",
            reply(200, R"({"name":"b1\u001b]0;pwned\u0007","created_by":{"user_name":"ops\u001b[2J",)"
                       R"("user_id":"7"},"owningOrganization":"acme\u009b31m","owningOrgId":"o"})"));
  server.On("POST", kBSS, reply(201, R"({"warnings":["w\u001b]52;c;aGk=\u0007"]})"));
  server.On("DELETE", kBSS + "/b1", reply(500, R"({"statusCode":500,"message":"down\u001b]0;x\u0007"})"));
  // The path holds a real escape byte, to match the name typed in the last run below.
  server.On("DELETE", kBSS + "/b\x1b[2J", reply(404, "{}"));

  support::ProcessResult show = Run({"service-broker", "b1"}, "BSS");
  EXPECT_EQ(show.status, 0) << show.out;
  // The label keeps its genuine colour sequence, while the escape and bell from the JSON come out
  // as the visible texts \x1b and \x07.
  EXPECT_NE(show.out.find("\x1b[1;36mService Broker Name:\x1b[0m   b1\\x1b]0;pwned\\x07   \n"),
            std::string::npos)
      << show.out;
  EXPECT_NE(show.out.find("ops\\x1b[2J(7)   \n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("acme\\u009b31m(o)   \n"), std::string::npos) << show.out;
  ExpectNoControls(show.out);

  support::ProcessResult create = Run({"service-broker-create", kValid}, "BSS");
  EXPECT_EQ(create.status, 0) << create.out;
  // The whole output is compared, so an extra colour sequence let through from the warning would
  // fail here even though Decolorize might remove it.
  EXPECT_EQ(create.out,
            "Creating service broker '\x1b[1;36mb1\x1b[0m'...\n\x1b[1;32mOK\x1b[0m\n\n"
            "Service broker '\x1b[1;36mb1\x1b[0m' was created with the following warnings:\n"
            "w\\x1b]52;c;aGk=\\x07\n\n");

  support::ProcessResult failed = Run({"service-broker-delete", "b1", "-f"}, "BSS");
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_EQ(failed.out,
            "Deleting service broker '\x1b[1;36mb1\x1b[0m'...\n\x1b[1;31mFAILED\x1b[0m\n"
            "Error response from server.\nStatus code: 500\nDescription: down\\x1b]0;x\\x07.\n\n");

  // A name typed with control characters is shown the same way.
  support::ProcessResult missing = Run({"service-broker-delete", "b\x1b[2J", "-f"}, "BSS");
  EXPECT_EQ(missing.status, 0) << missing.out;
  // The name is escaped in both lines but coloured only in the first.
  EXPECT_EQ(missing.out,
            "Deleting service broker '\x1b[1;36mb\\x1b[2J\x1b[0m'...\n"
            "Service broker 'b\\x1b[2J' was not found.\n");
  for (const auto* r : {&create, &failed, &missing}) ExpectNoControls(r->out);
}

// A traced create that the service refuses, echoing what it was sent: no
// secret of the broker shows in the trace, the FAILED line at its end
// included, and the broker_url's password shows nowhere.
TEST_F(ServiceBrokerE2E, ARefusedCreateShowsNoSecretInTheTrace) {
  const std::string broker =
      R"({"name":"b1","broker_url":"https://ops:url-pw-1@b.test/v2","ignoreVisibilities":true,)"
      R"("auth_username":"ops","auth_password":"auth-pw-2","pwd":"pwd-3","pass":"pass-4","x_p\u0061ssword":"esc-5"})";
  server.On(
      "POST", kBSS,
      reply(500, R"({"statusCode":500,"message":"refused {\"broker_url\":\"https://ops:url-pw-1@b.test/v2\",)"
                 R"(\"auth_password\":\"auth-pw-2\"}","auth_password":"auth-pw-2","access_token":"at-6"})"));
  trace = home.Path() + "/trace.log";
  support::ProcessResult r = Run({"service-broker-create", broker}, "BSS");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out,
            "Creating service broker 'b1'...\nFAILED\nError response from server.\nStatus code: 500\n"
            "Description: refused {\"broker_url\":\"https://ops:[PRIVATE DATA HIDDEN]@b.test/v2\","
            "\"auth_password\":\"auth-pw-2\"}.\n\n");
  EXPECT_EQ(server.LastRequest().Body, broker);

  // A password the decoder could not take as a string: the request is never sent.
  const std::string numeric =
      R"({"name":"b1","broker_url":"u","ignoreVisibilities":true,"auth_password":12345678})";
  EXPECT_EQ(Run({"service-broker-create", numeric}, "BSS").status, 1);

  const std::string traced = support::ReadFile(trace).value_or("");
  EXPECT_NE(traced.find("\nFAILED\nError response from server."), std::string::npos) << traced;
  EXPECT_NE(traced.find("\nFAILED\nInvalid service broker JSON: "), std::string::npos) << traced;
  for (const char* secret : {"url-pw-1", "auth-pw-2", "pwd-3", "pass-4", "esc-5", "at-6", "12345678"}) {
    EXPECT_EQ(traced.find(secret), std::string::npos) << secret << " in\n" << traced;
  }
}

// Traced to a terminal, a service's control characters show in the visible
// form of the rest of the output, in its headers and bodies alike.
TEST_F(ServiceBrokerE2E, ATraceOnATerminalShowsControlCharactersNotObeys) {
  ScriptedResponse down = reply(500,
                                "down \x1b]52;c;aGk=\x07 \x1b[2J \xc2\x9b"
                                "31m\r");
  down.ContentType = "text/plain";
  down.Headers = {{"X-Note", "\x1b]0;title\x07"}};
  server.On("DELETE", kBSS + "/b1", down);
  trace = "true";
  output = support::Run::Output::Terminal;
  support::ProcessResult r = Run({"service-broker-delete", "b1", "-f"}, "BSS");
  EXPECT_EQ(r.status, 1) << r.out;
  // The terminal turns each line feed into CR LF.
  EXPECT_NE(r.out.find("X-Note: \\x1b]0;title\\x07\r\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\r\n\r\r\ndown \\x1b]52;c;aGk=\\x07 \\x1b[2J \\u009b31m\\x0d\r\n"),
            std::string::npos)
      << r.out;
  for (std::string_view raw : {"\x1b", "\x07", "\xc2\x9b"})
    EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
}

// Input is checked before any progress line or request, so no replies are registered and the
// output starts with FAILED.
TEST_F(ServiceBrokerE2E, BadInputSendsNothing) {
  const std::string latin1 = home.Path() + "/latin1.json";
  // E9 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence. The quote that follows
  // cannot continue it, so the text is invalid.
  support::WriteFile(latin1, "{\"name\":\"caf\xE9\"}");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Some cases pin finer rules. Blanks around " no-such.json " are gone from the message, a
  // directory is reported as a read error, and B1 against b1 counts as a rename because names are
  // compared with case.
  const Case cases[] = {
      {{"service-broker-create", R"({"name":"b1","broker_url":["u"]})"},
       "Invalid service broker JSON: cannot decode JSON array into field ServiceBrokerParams.broker_url of "
       "type "
       "string"},
      {{"service-broker-create", R"({"broker_url":"u"})"}, "Service broker's name is required."},
      {{"service-broker-create", R"({"name":"b1"})"}, "Service broker's URL is required."},
      {{"service-broker-create", R"({"name":"b1","broker_url":"u","auth_username":"a"})"},
       "'auth_password' is required."},
      {{"service-broker-update", "b1", R"({"name":"b1","broker_url":"u","visibilities":[]})"},
       "Service broker's visibilities are required."},
      {{"service-broker-update", "b1",
        R"({"name":"b1","broker_url":"u","visibilities":[{"organization_name":""}]})"},
       "Organization name in service broker's visibility is required."},
      {{"service-broker-create", " no-such.json "}, "File 'no-such.json' does not exist."},
      {{"service-broker-create", home.Path()}, "read " + home.Path() + ": is a directory"},
      // Checked against the last "name", a service taking the first would rename b1.
      {{"service-broker-update", "b1",
        R"({"name":"b2","broker_url":"u","ignoreVisibilities":true,"name":"b1"})"},
       "Invalid service broker JSON: the key \"name\" appears more than once"},
      {{"service-broker-update", "B1", kValid},
       "Cannot rename the service broker. Please check the 'name' property or specify --allow-rename flag."},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = Run(c.args, "BSS");
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.out, "FAILED\n" + c.error + "\n\n");
  }
  // Text that does not parse, from the command line or a file; the parser's
  // wording is the input checks' to pin.
  for (const std::string& text : {std::string("{\"name\":\"b1\",}"), kValid + " {}", latin1}) {
    support::ProcessResult r = Run({"service-broker-create", text}, "BSS");
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_TRUE(r.out.starts_with("FAILED\nInvalid service broker JSON: ")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n\n")) << r.out;
  }
  // Nothing cleared the record since the test began, so this covers every run above, including a
  // request to /info, which naming BSS makes needless.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ServiceBrokerE2E, UpdateFlagsAndNames) {
  server.On("PUT", kBSS + "/b1", reply(200, "{}"));
  // A null warnings list has to read like an absent one: the output below is the plain success
  // line.
  server.On("PUT", "/rest/services/updateServiceBroker", reply(200, R"({"warnings":null})"));

  support::ProcessResult bss =
      Run({"service-broker-update", "b1", kValid, "--no-syndication", "--allow-rename"}, "BSS");
  EXPECT_EQ(bss.status, 0) << bss.out;
  EXPECT_EQ(bss.out, "Updating service broker 'b1'...\nOK\nService broker 'b1' was updated.\n\n");
  // --no-syndication becomes syndication=false. --allow-rename is passed on even though the name
  // in the JSON is already b1.
  EXPECT_EQ(server.LastRequest().Query, "allowRename=true&syndication=false");

  // Renamed on the console: the present name goes in as originalName.
  support::ProcessResult console = Run({"service-broker-update", "old", kValid, "--allow-rename"}, "VEX");
  EXPECT_EQ(console.status, 0) << console.out;
  // The messages keep the name given on the command line, although the broker is called b1
  // afterwards.
  EXPECT_EQ(console.out, "Updating service broker 'old'...\nOK\nService broker 'old' was updated.\n\n");
  RecordedRequest sent = server.LastRequest();
  EXPECT_EQ(sent.Query, "allowRename=true&env_id=arkwell%3Ayq%3Ar1");
  nlohmann::json want = nlohmann::json::parse(kValid);
  // The console path names no broker, unlike the BSS path ending in /b1, so the body has to say
  // which one is meant. Comparing parsed values leaves the position of the added key open.
  want["originalName"] = "old";
  EXPECT_EQ(nlohmann::json::parse(sent.Body), want);
}

TEST_F(ServiceBrokerE2E, DeleteAsksAndToleratesAMissingBroker) {
  server.On("DELETE", kBSS + "/b1", reply(204, ""));
  // The console deletes through a PUT, and its 404 has to be treated like one from a DELETE.
  server.On("PUT", "/rest/services/deleteServiceBroker",
            reply(404, R"({"statusCode":404,"message":"no broker"})"));
  const std::string prompt = "Are you sure you want to delete the service broker 'b1'? (yes/no) > ";

  support::ProcessResult declined = Run({"service-broker-delete", "b1"}, "BSS", "n\n");
  EXPECT_EQ(declined.status, 0);
  // The answer appears after the prompt in the output. Declining is no error: status 0 and no
  // request.
  EXPECT_EQ(declined.out, prompt + "n\n");
  EXPECT_TRUE(Sent().empty());

  support::ProcessResult confirmed = Run({"service-broker-delete", "b1"}, "BSS", "yes\n");
  EXPECT_EQ(confirmed.status, 0) << confirmed.out;
  EXPECT_EQ(confirmed.out,
            prompt + "yes\nDeleting service broker 'b1'...\nOK\nService broker 'b1' was deleted.\n");
  // Has to precede Sent, which clears the record. The name travels in the body as well as in the
  // path.
  EXPECT_EQ(server.LastRequest().Body, R"({"name":"b1"})");
  EXPECT_EQ(Sent(), std::vector<std::string>{"DELETE " + kBSS + "/b1"});

  support::ProcessResult missing = Run({"service-broker-delete", "b1", "-f"}, "VEX");
  EXPECT_EQ(missing.status, 0) << missing.out;
  // With -f there is no prompt, and a missing broker gives neither OK nor FAILED, so deleting
  // twice succeeds.
  EXPECT_EQ(missing.out, "Deleting service broker 'b1'...\nService broker 'b1' was not found.\n");
}

// In the console case the HTTP status is 500 but the body says 503, and 503 is what the user sees:
// the code in the body wins.
TEST_F(ServiceBrokerE2E, ServerErrorsOfEachBackEnd) {
  server.On("POST", kBSS, reply(409, R"({"statusCode":409,"message":"broker b1 exists"})"));
  server.On("POST", "/rest/services/newServiceBroker",
            reply(500, R"({"statusCode":503,"message":"try later"})"));
  struct Case {
    std::string backEnd, error;
  };
  const Case cases[] = {
      {"BSS", "Error response from server.\nStatus code: 409\nDescription: broker b1 exists."},
      {"VEX", "Error response from server.\nStatus code: 503\nDescription: try later."},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = Run({"service-broker-create", kValid}, c.backEnd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Creating service broker 'b1'...\nFAILED\n" + c.error + "\n\n");
  }
}

TEST_F(ServiceBrokerE2E, BackEndChosenByInfo) {
  server.On("GET", kBSS + "/b1", reply(200, R"({"name":"bss"})"));
  server.On("GET", "/rest/services/getServiceBrokerInfo/b1",
            reply(200, R"({"name":"console","broker_exists":true})"));
  const std::string bssFind = "GET " + kBSS + "/b1";
  const std::string consoleFind = "GET /rest/services/getServiceBrokerInfo/b1?env_id=arkwell%3Ayq%3Ar1";
  struct Case {
    std::string name;
    std::optional<std::string> choice;
    std::vector<ScriptedResponse> info;
    std::vector<std::string> sent;
  };
  // An answer of true selects BSS, false the console. A failed /info is asked once more, then the
  // console is used. The variable counts only in its exact spelling, so "bss" still leads to a
  // question, while VEX skips /info even though its scripted answer would select BSS.
  const Case cases[] = {
      {"info says BSS",
       std::nullopt,
       {reply(200, R"({"supports":{"service_broker_cli":true}})")},
       {"GET /info", bssFind}},
      {"info fails twice",
       std::nullopt,
       {reply(500, "down"), reply(502, "down")},
       {"GET /info", "GET /info", consoleFind}},
      {"lower-case bss is no choice",
       "bss",
       {reply(200, R"({"supports":{"service_broker_cli":false}})")},
       {"GET /info", consoleFind}},
      {"VEX", "VEX", {reply(200, R"({"supports":{"service_broker_cli":true}})")}, {consoleFind}},
  };
  for (const Case& c : cases) {
    // Scripted anew for each case, since the number of replies differs. VEX comes last and leaves
    // its reply unused.
    server.OnSequence("GET", "/info", c.info);
    support::ProcessResult r = Run({"service-broker", "b1"}, c.choice);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out;
    // Comparing the full list also proves what was not sent, such as a third /info request or a
    // call to the other back end.
    EXPECT_EQ(Sent(), c.sent) << c.name;
  }
}

TEST_F(ServiceBrokerE2E, AChoiceOfNeitherBackEndIsNamedOnStandardError) {
  server.On("GET", "/rest/services/getServiceBrokerInfo/b1",
            reply(200, R"({"name":"b1","broker_exists":true})"));
  server.On("GET", "/info", reply(200, R"({"supports":{"service_broker_cli":false}})"));
  output = support::Run::Output::Separate;
  const std::string shown = Run({"service-broker", "b1"}, "VEX").out;
  ASSERT_NE(shown.find("Service Broker Name:"), std::string::npos) << shown;
  auto warning = [](const std::string& value) {
    return "SERVICE_BROKER_ENDPOINT is '" + value +
           "', which is neither BSS nor VEX: the BSS catalog API's /info answer chooses the service "
           "broker API.\n";
  };
  struct Case {
    std::optional<std::string> choice;
    std::string err;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"VEX", ""},
      {"vex", warning("vex")},
      {"foo", warning("foo")},
      {"V\x1b]0;x", warning("V\\x1b]0;x")},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = Run({"service-broker", "b1"}, c.choice);
    const std::string name = c.choice.value_or("(unset)");
    EXPECT_EQ(r.status, 0) << name << ": " << r.out << r.err;
    EXPECT_EQ(r.err, c.err) << name;
    EXPECT_EQ(r.out, shown) << name;
  }
}

TEST_F(ServiceBrokerE2E, ExpiredTokenIsRefreshedOnceAndStored) {
  const std::string cfConfig = home.Path() + "/.skyloft/.cf/config.json";
  // The authorization endpoint is the fake server too, so the token request lands in the same
  // record, in order with the updates.
  support::WriteFile(cfConfig,
                     R"({"ConfigVersion": 3, "Target": "https://api.r1.example.test", "APIVersion": "2.0",)"
                     R"( "AuthorizationEndpoint": ")" +
                         server.URL() + R"(", "AccessToken": "bearer old", "RefreshToken": "uaa-refresh"})");
  server.On("POST", "/oauth/token",
            reply(200, R"({"access_token":"fresh","token_type":"bearer","refresh_token":"r2"})"));
  // The reply depends on the token, not on a count, so the update succeeds only if the retry
  // really carries the new one.
  server.On("PUT", "/rest/services/updateServiceBroker", [](const RecordedRequest& r) {
    return r.Header("Authorization") == "bearer fresh"
               ? reply(200, R"({"warnings":["w"]})")
               : reply(401, R"({"statusCode":401,"message":"expired"})");
  });

  support::ProcessResult r = Run({"service-broker-update", "b1", kValid}, "VEX");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "Updating service broker 'b1'...\nOK\n\nService broker 'b1' was updated with the following "
            "warnings:\nw\n\n");
  std::vector<RecordedRequest> sent = server.Requests();
  // Three requests: the refused update, the refresh and the retry. This is an assertion because
  // the lines below index the list.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Header("Authorization"), "bearer old");
  EXPECT_EQ(sent[1].RawPath, "/oauth/token");
  EXPECT_EQ(sent[2].Header("Authorization"), "bearer fresh");
  // The retry has to send the complete body again, though the first attempt already consumed it.
  EXPECT_EQ(sent[2].Body, sent[0].Body);

  nlohmann::json stored = nlohmann::json::parse(support::ReadFile(cfConfig).value_or(""));
  // The stored text joins the token type and the token, "bearer" and "fresh". The refresh token is
  // replaced too, so the next refresh uses r2.
  EXPECT_EQ(stored["AccessToken"], "bearer fresh");
  EXPECT_EQ(stored["RefreshToken"], "r2");
}

}  // namespace
