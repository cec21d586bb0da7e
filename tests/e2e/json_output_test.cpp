// OFFERKEEP_OUTPUT=json through the built plug-in: every run writes exactly
// one JSON document to standard output, with the exit status of text mode.

#include "e2e/catalog_e2e.h"

#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace {

using namespace e2e;

// Drives the plug-in as a child process against a fake HTTP server and checks exit status,
// standard output and standard error together. A test first registers the server's replies, then
// starts the plug-in through the fixture, which points the console and the catalog at that one
// server, and hands the output to a parser that insists on a document. Expected documents are
// compared whole where their text is fixed, and by kind and status where the wording is left open.
// Tests of refused input also count the server's requests, since a refusal has to come before
// anything is sent.
const std::string kBSS = "/slf/provisioning/catalog/v2/serviceBrokers";

// GoogleTest builds a new fixture for each test, so the server's request list, the configuration
// home and backEnd start fresh. Within one test they are shared by its runs: what one run stores
// in the home, the next one reads.
class JSONOutputE2E : public ::testing::Test {
 protected:
  // Runs the plug-in in JSON mode (or with the given OFFERKEEP_OUTPUT);
  // standard output and standard error apart.
  support::ProcessResult Run(std::vector<std::string> args, std::optional<std::string> format = "json",
                             const std::string& input = "") {
    return RunIn(home, std::move(args), std::move(format), input);
  }
  // The same over another configuration home.
  support::ProcessResult RunIn(const Home& in, std::vector<std::string> args,
                               std::optional<std::string> format = "json", const std::string& input = "") {
    // Starts from the shared environment and overrides entries by assignment, so the values set
    // below win over those it already holds. Both endpoints lead to the same fake server, which is
    // why a request count of zero covers console and catalog alike.
    std::map<std::string, std::string> env = environment(in, server);
    env["CONSOLE_API_ENDPOINT"] = server.URL();
    env["BSS_CATALOG_API_ENDPOINT"] = server.URL();
    if (backEnd) env["SERVICE_BROKER_ENDPOINT"] = *backEnd;
    env["SKYLOFT_COLOR"] = "true";  // JSON mode writes no colours even when asked for
    // With std::nullopt nothing is put in the map here, which is how the tests get the plug-in's
    // default format, as opposed to asking for "text" by name.
    if (format) env["OFFERKEEP_OUTPUT"] = *format;
    return support::RunPlugin({.args = std::move(args), .env = std::move(env), .input = input});
  }

  // Standard output as one JSON document; fails the test when it is not one.
  static nlohmann::ordered_json Document(const support::ProcessResult& r) {
    // An empty output is caught before back() is called on it, which would be undefined. The null
    // value returned lets the caller go on: indexing it by key gives null again, so the
    // comparisons that follow fail instead of ending the test with an exception.
    if (r.out.empty()) {
      ADD_FAILURE() << "no document; standard error: " << r.err;
      return nullptr;
    }
    EXPECT_EQ(r.out.back(), '\n');
    // The parser rejects text after the first value, so a second document or a stray line fails
    // here as well. An ordered_json object keeps its members in the order written and compares
    // them in that order, so comparing whole documents also pins the order of members.
    return nlohmann::ordered_json::parse(r.out);  // throws (and fails the test) on anything else
  }

  // Counts what the server has received since the test began, not since the last run. One check
  // after a loop therefore speaks for the runs of the whole loop.
  size_t RequestCount() { return server.Requests().size(); }

  FakeServer server{FakeServer::StrictOptions()};
  Home home;
  // SERVICE_BROKER_ENDPOINT; unset, the broker commands ask the BSS catalog
  // which back end to use, at their first request.
  std::optional<std::string> backEnd = "BSS";
};

// Covers one successful lookup and two kinds of failure. A 404 for a broker becomes "not_found"
// with a message of the plug-in's own, while a 503 stays a "server" error that carries the HTTP
// status.
TEST_F(JSONOutputE2E, AShownBrokerIsItsRecordAndAFailureIsAnErrorDocument) {
  server.On("GET", kBSS + "/my b",
            reply(200, R"({"name":"my b","created_by":{"user_name":"ops","user_id":"7"},)"
                       R"("owningOrganization":"acme","owningOrgId":"o-1"})"));
  support::ProcessResult shown = Run({"service-broker", "my b"});
  EXPECT_EQ(shown.status, 0) << shown.out << shown.err;
  // The name and id of a person or organisation are folded into one string: user_name "ops" with
  // user_id "7" gives "ops(7)", and "acme" with "o-1" gives "acme(o-1)".
  EXPECT_EQ(
      Document(shown),
      nlohmann::ordered_json::parse(
          R"j({"service_broker":{"name":"my b","creator":"ops(7)","owning_organization":"acme(o-1)"}})j"));
  EXPECT_EQ(shown.err, "");

  server.On("GET", kBSS + "/gone", reply(404, R"({"statusCode":404,"message":"no such broker"})"));
  support::ProcessResult missing = Run({"service-broker", "gone"});
  EXPECT_EQ(missing.status, 1);
  // Comparing the whole document also shows that this error has no "status" member and that the
  // service's own text, "no such broker", is not passed on.
  EXPECT_EQ(Document(missing),
            nlohmann::ordered_json::parse(
                R"({"error":)"
                R"({"message":"Service broker 'gone' was not found.","kind":"not_found"}})"));

  // The body is not JSON, so the error has to be built from the HTTP status alone. The message is
  // left unchecked.
  server.On("GET", kBSS + "/down", reply(503, "maintenance"));
  nlohmann::ordered_json down = Document(Run({"service-broker", "down"}));
  EXPECT_EQ(down["error"]["kind"], "server");
  EXPECT_EQ(down["error"]["status"], 503);
}

// A configuration file that cannot be read stops the run where it is first
// needed; the document still comes, beside text mode's line on standard
// error and with its status.
TEST_F(JSONOutputE2E, AnUnreadableConfigurationFileIsAConfigurationErrorDocument) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::string prefix;  // of the line on standard error
  };
  const std::string host = ".skyloft/config.json", cf = ".skyloft/.cf/config.json",
                    settings = ".skyloft/plugins/offerkeep/config.json";
  // The prefix belongs to the file and not to the command: the first two files give "configuration
  // error: " on standard error, the plug-in's own settings file gives the bare message.
  for (const Case& c : std::vector<Case>{
           {host, {"service-broker", "b"}, "configuration error: "},
           {host, {"console-api"}, "configuration error: "},
           {cf, {"service-broker", "b"}, "configuration error: "},
           {settings, {"service-broker", "b"}, ""},
           {settings, {"console-api"}, ""},
       }) {
    SCOPED_TRACE(c.file + " / " + c.args[0]);
    // A new home for each case keeps a file broken in one case from stopping the next case earlier
    // than intended.
    Home broken;
    const std::string path = broken.Path() + "/" + c.file;
    // A directory takes the file's place, so opening it fails whatever the rights of the user
    // running the tests; permission bits would not stop root. The remove has to come first,
    // because create_directories cannot turn an existing file into a directory. It also makes
    // parent directories that are not there yet.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    const std::string message = "open " + path + ": is a directory";

    // The text run sets the reference: the JSON run must give the same status and the same bytes
    // on standard error, and differ only by the document on standard output.
    const support::ProcessResult text = RunIn(broken, c.args, std::nullopt);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, c.prefix + message + "\n");

    const support::ProcessResult json = RunIn(broken, c.args);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, text.err);
    nlohmann::ordered_json want = nlohmann::ordered_json::parse(R"({"error":{"message":"","kind":"configuration"}})");
    // The message is assigned and not spliced into the JSON text, so a path with a quote or
    // backslash in it would still be escaped properly. It is the bare message: the prefix appears
    // on standard error only.
    want["error"]["message"] = message;
    EXPECT_EQ(Document(json), want);
  }
  EXPECT_EQ(RequestCount(), 0u);
}

// Status 2 stands for a known command with the wrong arguments, status 3 for a command that does
// not exist; the kind tells them apart too. A size of 1 means that "error" is the document's only
// member.
TEST_F(JSONOutputE2E, CommandLinesThatDoNotFitAreUsageErrorsWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string kind;
  };
  for (const Case& c : std::vector<Case>{
           {{"service-broker"}, 2, "usage"},
           {{"service-broker", "a", "b"}, 2, "usage"},
           {{"service-broker", "--nope", "a"}, 2, "usage"},
           {{"no-such-command"}, 3, "unknown_command"},
       }) {
    support::ProcessResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    nlohmann::ordered_json doc = Document(r);
    EXPECT_EQ(doc["error"]["kind"], c.kind) << r.out;
    EXPECT_EQ(doc.size(), 1u) << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

// Standard input holds "yes", yet the run is refused: in JSON mode an answer waiting there does
// not replace -f. The message must name -f so that a caller learns how to go ahead.
TEST_F(JSONOutputE2E, ADestructiveCommandWithoutForceSendsNothing) {
  backEnd.reset();  // not even the question of the broker back end
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"service-broker-delete", "b1"},
                                             {"service-offering-delete", "o1"},
                                             {"template-deregister", "t1"}}) {
    support::ProcessResult r = Run(args, "json", "yes\n");
    EXPECT_EQ(r.status, 1) << args[0];
    nlohmann::ordered_json doc = Document(r);
    EXPECT_EQ(doc["error"]["kind"], "confirmation_required") << r.out;
    EXPECT_NE(doc["error"]["message"].get<std::string>().find("-f"), std::string::npos) << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(JSONOutputE2E, ABrokerArgumentThatCannotBeUsedSendsNothing) {
  // Without a configured back end a broker command would ask the catalog for it at its first
  // request. Clearing the value makes the zero count below prove that the argument is checked
  // before that question too.
  backEnd.reset();
  // These command lines have the right shape, so the status is 1 and not the 2 of a usage error;
  // it is the value that is refused. The cases are cut-off JSON, a file that does not exist, and a
  // blank name, which -f does not excuse.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"service-broker-create", R"({"name":)"},
                                             {"service-broker-update", "b1", "no-such-file.json"},
                                             {"service-broker-delete", " ", "-f"},
                                             {"service-broker", " "}}) {
    support::ProcessResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(Document(r)["error"]["kind"], "invalid_argument") << args[0] << " " << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(JSONOutputE2E, TheFormatVariableAcceptsJsonAndTextOnly) {
  server.On("GET", kBSS + "/b", reply(200, R"({"name":"b","created_by":{"user_name":"ops","user_id":"7"}})"));
  support::ProcessResult text = Run({"service-broker", "b"}, "text");
  EXPECT_EQ(text.status, 0);
  // Asking for "text" must give the same bytes as leaving the variable unset.
  EXPECT_EQ(text.out, Run({"service-broker", "b"}, std::nullopt).out);
  EXPECT_EQ(text.out.rfind("Getting the info of service broker", 0), 0u) << text.out;

  // The value is matched exactly: upper case and a leading space are refused, not normalised. As
  // no valid format was chosen, the complaint is looked for as plain text in standard output and
  // not parsed as a document.
  for (const std::string value : {"JSON", "yaml", " json"}) {
    support::ProcessResult r = Run({"service-broker", "b"}, value);
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_NE(r.out.find("OFFERKEEP_OUTPUT must be json or text"), std::string::npos) << r.out;
  }
}

// The plug-in's document is made of the broker's name and the warnings from the reply. The input's
// password and URL must not come back in it, which the last loop checks for both runs.
TEST_F(JSONOutputE2E, ACreatedOrUpdatedBrokerIsItsNameAndTheServicesWarnings) {
  const std::string b1 = R"({"name":"b1","broker_url":"https://b.example.test","ignoreVisibilities":true,)"
                         R"("auth_username":"u","auth_password":"s3cret"})";
  // A warning is reported as the service wrote it, escaped by the writer.
  server.OnSequence("POST", kBSS,
                    {reply(201, R"({"warnings":["w1","tab\there \u001b[2J"]})"), reply(201, "{}")});
  support::ProcessResult created = Run({"service-broker-create", b1});
  EXPECT_EQ(created.status, 0) << created.out << created.err;
  EXPECT_EQ(created.out,
            "{\n  \"service_broker\": {\n    \"name\": \"b1\"\n  },\n  \"warnings\": [\n    \"w1\",\n"
            "    \"tab\\there \\u001b[2J\"\n  ]\n}\n");
  // The second reply of the sequence has no "warnings" member, and the document still carries the
  // key with an empty list, so a reader need not test for its presence.
  EXPECT_EQ(Document(Run({"service-broker-create", b1, "--no-billing"})),
            nlohmann::ordered_json::parse(R"({"service_broker":{"name":"b1"},"warnings":[]})"));

  const std::string b2 = R"({"name":"b2","broker_url":"https://b.example.test","ignoreVisibilities":true})";
  server.On("PUT", kBSS + "/b1", reply(200, R"({"warnings":["renamed"]})"));
  support::ProcessResult renamed = Run({"service-broker-update", "b1", b2, "--allow-rename"});
  EXPECT_EQ(renamed.status, 0) << renamed.out << renamed.err;
  // The name is the new one, "b2", and "original_name" keeps the one given on the command line,
  // "b1". The documents for a created broker above have no such member.
  EXPECT_EQ(Document(renamed),
            nlohmann::ordered_json::parse(
                R"({"service_broker":{"name":"b2","original_name":"b1"},"warnings":["renamed"]})"));
  for (const support::ProcessResult& r : {created, renamed}) {
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("https://b.example.test"), std::string::npos) << r.out;
  }
}

// Deleting something that is already gone counts as success: both 204 and 404 end with status 0,
// and only "existed" tells them apart. The cases put -f before as well as after the name.
TEST_F(JSONOutputE2E, AForcedDeleteSaysWhetherTheThingExisted) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    std::string record;  // the document's first member
  };
  const std::vector<Case> cases{
      {{"service-broker-delete", "b 1", "-f"}, kBSS + "/b 1", R"("service_broker":{"name":"b 1"})"},
      {{"service-offering-delete", "-f", "db"},
       "/rest/services/deleteServiceOffering/db",
       R"("service_offering":{"label":"db"})"},
      {{"template-deregister", "go", "-f"}, "/rest/templates/go", R"("template":{"id":"go"})"},
  };
  for (const Case& c : cases) {
    for (bool existed : {true, false}) {
      server.On("DELETE", c.path,
                existed ? reply(204, "") : reply(404, R"({"statusCode":404,"message":"gone"})"));
      support::ProcessResult r = Run(c.args);
      EXPECT_EQ(r.status, 0) << c.args[0] << r.out << r.err;
      // For the first case and a 204 this builds {"service_broker":{"name":"b 1"},"existed":true};
      // a 404 changes only the last value to false.
      EXPECT_EQ(Document(r), nlohmann::ordered_json::parse("{" + c.record + R"(,"existed":)" +
                                                           (existed ? "true" : "false") + "}"))
          << c.args[0];
      EXPECT_EQ(server.LastRequest().Method + " " + server.LastRequest().Path, "DELETE " + c.path);
    }
  }
}

TEST_F(JSONOutputE2E, ConsoleAPIReportsTheStoredPairInEveryForm) {
  const std::string url = server.URL();
  server.On("GET", "/", reply(200, "{}"));
  // Both parameters are JSON text and not plain values, so an endpoint has to arrive with its
  // quotes, as in "quoted" below, or as the bare word null.
  auto record = [](const std::string& endpoint, const std::string& skip) {
    return nlohmann::ordered_json::parse(R"({"console_api":{"endpoint":)" + endpoint +
                                         R"(,"skip_ssl_validation":)" + skip + "}}");
  };
  const std::string quoted = "\"" + url + "\"";
  // The order of the steps matters, as each one works on the pair the step before it stored. The
  // first expects null although the environment names a console endpoint, so the report is about
  // stored settings only. A trailing slash is dropped, setting the endpoint again without the flag
  // turns the skip choice back to false, and --unset wins over an address given beside it.
  const struct {
    std::vector<std::string> args;
    nlohmann::ordered_json want;
  } steps[] = {
      {{"console-api"}, record("null", "false")},
      {{"console-api", url + "/", "--skip-ssl-validation"}, record(quoted, "true")},
      {{"console-api"}, record(quoted, "true")},
      {{"console-api", url}, record(quoted, "false")},
      {{"console-api"}, record(quoted, "false")},
      {{"console-api", "ignored", "--unset"}, record("null", "false")},
      {{"console-api"}, record("null", "false")},
  };
  for (const auto& step : steps) {
    support::ProcessResult r = Run(step.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Document(r), step.want) << step.args.size();
  }

  // A stored choice that is not a boolean leaves verification on, as the
  // catalog clients read it; the text form shows no choice and succeeds.
  support::WriteFile(home.Path() + "/.skyloft/plugins/offerkeep/config.json",
                     R"({"ConsoleApiEndpoint": ")" + url + R"(", "ConsoleApiSkipSSLValidation": "maybe"})");
  support::ProcessResult odd = Run({"console-api"});
  EXPECT_EQ(odd.status, 0) << odd.out << odd.err;
  EXPECT_EQ(Document(odd), record(quoted, "false"));

  // A password in the address's user part is never in the document.
  const std::size_t host = url.find("://") + 3;
  // "host" is the index just after "://", so the user part can be inserted there: with the scheme
  // "http", find returns 4 and host is 7.
  const std::string withPassword = url.substr(0, host) + "ops:s3cret@" + url.substr(host);
  const std::string masked =
      "\"" + url.substr(0, host) + "ops:[PRIVATE DATA HIDDEN]@" + url.substr(host) + "\"";
  // The first run sets the address and the second reads it back, so the masking is checked on the
  // reply to the change and on the stored value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"console-api", withPassword}, std::vector<std::string>{"console-api"}}) {
    support::ProcessResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Document(r), record(masked, "false")) << args.size();
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << r.out;
  }

  // The new reply makes the address fail the check made when it is set. Here a 404 is a "server"
  // error with its status, unlike the lookup of a broker, where it means "not_found".
  server.On("GET", "/", reply(404, "no console here"));
  nlohmann::ordered_json refused = Document(Run({"console-api", url}));
  EXPECT_EQ(refused["error"]["kind"], "server") << refused;
  EXPECT_EQ(refused["error"]["status"], 404) << refused;
  EXPECT_EQ(refused.size(), 1u) << refused;
}

// The service's object of id and URL pairs becomes a list of records sorted by id: "nodejs" is
// sent first but "go" is listed first. An empty object gives an empty list, not an error.
TEST_F(JSONOutputE2E, TheTemplateRegistryIsAListAndARegisteredTemplateItsRecord) {
  server.OnSequence(
      "GET", "/rest/templates/registry",
      {reply(200, R"({"nodejs":"https://t.example.test/nodejs.json","go":"https://t.example.test/go.json"})"),
       reply(200, "{}")});
  support::ProcessResult listed = Run({"template-registry"});
  EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
  EXPECT_EQ(Document(listed),
            nlohmann::ordered_json::parse(R"({"templates":[)"
                                          R"({"id":"go","url":"https://t.example.test/go.json"},)"
                                          R"({"id":"nodejs","url":"https://t.example.test/nodejs.json"}]})"));
  EXPECT_EQ(Document(Run({"template-registry"})), nlohmann::ordered_json::parse(R"({"templates":[]})"));

  server.On("PUT", "/rest/templates/go", reply(200, "{}"));
  support::ProcessResult registered = Run({"template-register", "go", "https://t.example.test/go.json"});
  EXPECT_EQ(registered.status, 0) << registered.out << registered.err;
  // The reply to the registration is an empty object, so the id and URL in the record come from
  // the command line.
  EXPECT_EQ(Document(registered), nlohmann::ordered_json::parse(
                                      R"({"template":{"id":"go","url":"https://t.example.test/go.json"}})"));
}

// One table for the failures: errors the server answers with carry the HTTP status in the
// document, while input refused locally and usage errors must have no "status" member. The replies
// are set by method and path, so the same broker can fail with 500 on PUT and 503 on DELETE.
TEST_F(JSONOutputE2E, EveryCommandFailsWithItsErrorKind) {
  const std::string valid =
      R"({"name":"b1","broker_url":"https://b.example.test","ignoreVisibilities":true})";
  server.On("POST", kBSS, reply(409, R"({"statusCode":409,"message":"broker b1 exists"})"));
  server.On("PUT", kBSS + "/b1", reply(500, R"({"statusCode":500,"message":"down"})"));
  server.On("PUT", kBSS + "/nosuch", reply(404, R"({"statusCode":404,"message":"no broker nosuch"})"));
  server.On("DELETE", kBSS + "/b1", reply(503, "maintenance"));
  server.On("DELETE", "/rest/services/deleteServiceOffering/db",
            reply(403, R"({"statusCode":403,"message":"admins only"})"));
  server.On("GET", "/rest/templates/registry", reply(500, "{}"));
  server.On("PUT", "/rest/templates/go", reply(403, R"({"statusCode":403,"message":"admins only"})"));
  server.On("DELETE", "/rest/templates/go", reply(500, ""));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string kind;
    int http = 0;  // the error's "status" member; 0: none
  };
  // Some refused inputs are easy to miss: a JSON object that names a key twice, one that lacks
  // required members, and an update of "B1" with a record named "b1", where a difference in case
  // alone is enough to refuse it.
  const std::vector<Case> cases{
      {{"service-broker-create", valid}, 1, "server", 409},
      {{"service-broker-update", "b1", valid}, 1, "server", 500},
      // An update of a broker the back end does not know.
      {{"service-broker-update", "nosuch", R"({"name":"nosuch","broker_url":"u","ignoreVisibilities":true})"},
       1,
       "not_found",
       404},
      {{"service-broker-delete", "b1", "-f"}, 1, "server", 503},
      {{"service-offering-delete", "db", "-f"}, 1, "server", 403},
      {{"template-registry"}, 1, "server", 500},
      {{"template-register", "go", "u"}, 1, "server", 403},
      {{"template-deregister", "go", "-f"}, 1, "server", 500},
      // Input the command read and refused before sending anything.
      {{"service-broker-create", "{\"name\":"}, 1, "invalid_argument"},
      {{"service-broker-create", R"({"name":"b1"})"}, 1, "invalid_argument"},
      {{"service-broker-create", "no-such-file.json"}, 1, "invalid_argument"},
      {{"service-broker-create", R"({"name":"b1","name":"b2","broker_url":"u","ignoreVisibilities":true})"},
       1,
       "invalid_argument"},
      {{"service-broker-update", "B1", valid}, 1, "invalid_argument"},
      {{"service-broker-update", " ", valid}, 1, "invalid_argument"},
      {{"service-broker-delete", "", "-f"}, 1, "invalid_argument"},
      {{"template-register", "\t", "u"}, 1, "invalid_argument"},
      // Command lines that do not fit the usage.
      {{"service-broker-create"}, 2, "usage"},
      {{"service-broker-update", "b1"}, 2, "usage"},
      {{"service-broker-delete", "-f"}, 2, "usage"},
      {{"service-offering-delete", "a", "b", "-f"}, 2, "usage"},
      {{"template-register", "go"}, 2, "usage"},
      {{"template-deregister"}, 2, "usage"},
      {{"console-api", "a.example.test", "b.example.test"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    support::ProcessResult r = Run(c.args);
    const std::string line = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.out << r.err;
    nlohmann::ordered_json doc = Document(r);
    // ASSERT ends the whole test and not just this case, because the checks below read members of
    // "error" and would say little without it.
    ASSERT_TRUE(doc.contains("error")) << line << "\n" << r.out;
    EXPECT_EQ(doc.size(), 1u) << line << "\n" << r.out;
    EXPECT_EQ(doc["error"]["kind"], c.kind) << line << "\n" << r.out;
    if (c.http) {
      EXPECT_EQ(doc["error"]["status"], c.http) << line << "\n" << r.out;
    } else {
      // Uses contains() because indexing a non-const object by a missing key would add that key
      // with a null value.
      EXPECT_FALSE(doc["error"].contains("status")) << line << "\n" << r.out;
    }
  }
}

TEST_F(JSONOutputE2E, WithoutALoginEveryGuardedCommandFailsNotLoggedInAndSendsNothing) {
  const std::string cf = home.Path() + "/.skyloft/.cf/config.json";
  const std::string valid =
      R"({"name":"b1","broker_url":"https://b.example.test","ignoreVisibilities":true})";
  const std::vector<std::vector<std::string>> commands{
      {"service-broker", "b1"},
      {"service-broker-create", valid},
      {"service-broker-update", "b1", valid},
      {"service-broker-delete", "b1", "-f"},
      {"service-offering-delete", "db", "-f"},
      {"template-registry"},
      {"template-register", "go", "u"},
      {"template-deregister", "go", "-f"},
  };
  // Two ways of not being logged in: an endpoint is set but no token is stored, and not even an
  // endpoint is set. They share the kind "not_logged_in" and differ in the message, which names
  // the command to run next.
  const struct {
    std::string config;
    std::string message;
  } homes[] = {
      {R"({"ConfigVersion": 3, "Target": "https://api.r1.example.test", "APIVersion": "2.0"})",
       "Not logged in. Use 'sk login' to log in."},
      {R"({"ConfigVersion": 3})", "No API endpoint set. Use 'sk api' to set an endpoint."},
  };
  backEnd.reset();
  for (const auto& h : homes) {
    // Overwrites the same file in the fixture's home, so the commands that follow run under this
    // configuration until the next pass replaces it.
    support::WriteFile(cf, h.config);
    for (const std::vector<std::string>& args : commands) {
      support::ProcessResult r = Run(args);
      EXPECT_EQ(r.status, 1) << args[0] << r.out << r.err;
      EXPECT_EQ(Document(r), nlohmann::ordered_json::parse(R"({"error":{"message":")" + h.message +
                                                           R"(","kind":"not_logged_in"}})"))
          << args[0];
    }
  }
  EXPECT_EQ(RequestCount(), 0u);
}

// Help is for people: asked for, it stays the text, with status 0.
TEST_F(JSONOutputE2E, HelpThatIsAskedForStaysText) {
  // Help may be asked for by a short flag, by the help command, or by a long flag after an
  // ordinary argument; in the last case the broker "x" must not be looked up, which the request
  // count confirms.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"service-broker", "-h"}, {"help", "service-broker"}, {"service-broker", "x", "--help"}}) {
    support::ProcessResult r = Run(args);
    EXPECT_EQ(r.status, 0) << args[0];
    // rfind with position 0 can match only at the start, so this tests for a prefix: no JSON and
    // no other text may come before the help.
    EXPECT_EQ(r.out.rfind("NAME:\n   service-broker - ", 0), 0u) << r.out;
  }
  EXPECT_EQ(RequestCount(), 0u);
}

}  // namespace
