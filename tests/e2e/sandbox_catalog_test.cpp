// The broker, offering and template commands driven through the sk stand-in
// against the sandbox platform: the main path, the not-found or error path
// and the invalid-usage path of each, with exact output and exit status.

#include "e2e/paths.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using support::ProcessResult;
using support::Sandbox;
using support::SkHome;

struct CatalogCase {
  std::vector<std::string> args;  // after "catalog"
  int status;
  std::string out;  // exact; for status 2 the start of the output
};

// Runs the cases in order against one home, so a case may build on what earlier ones changed. The
// checks don't abort: after a failure the remaining cases still run, and one early failure can
// cause later ones. The variables in env apply to each run.
void ExpectRuns(const SkHome& home, const std::vector<CatalogCase>& cases,
                const std::map<std::string, std::string>& env = {}) {
  for (const CatalogCase& c : cases) {
    std::vector<std::string> args{"catalog"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessResult r = home.Run(args, env);
    std::string line;
    // Rebuilds the command line for the failure messages, as the cases have no names of their own.
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.out << r.err;
    // A usage error prints the command's help after the message, so the start is enough here and
    // the help text can change without breaking these cases.
    if (c.status == 2) {
      EXPECT_TRUE(r.out.starts_with(c.out)) << line << "\n" << r.out;
    } else {
      EXPECT_EQ(r.out, c.out) << line;
    }
    // Failures are reported on standard output too; standard error must stay empty whatever the
    // status.
    EXPECT_EQ(r.err, "") << line;
  }
}

// The tests of this fixture share one sandbox but each make their own home. What a test changes in
// the sandbox, such as a deleted offering, therefore stays changed for the tests that run after
// it.
class SandboxCatalog : public testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(kBuild); }
  // Ends the sandbox when the suite is done, instead of leaving it to the destruction of static
  // objects at program exit.
  static void TearDownTestSuite() { sandbox_.reset(); }

  // A logged-in home with the sandbox's console set.
  std::unique_ptr<SkHome> Home() {
    // Dereferences the shared sandbox, so a home can be made only between the suite's set-up and
    // tear-down. The caller owns the home, and it is gone by the end of the test, before the
    // sandbox.
    auto home = std::make_unique<SkHome>(kBuild, *sandbox_);
    home->MustRun({"catalog", "console-api", sandbox_->Env("CONSOLE_API_ENDPOINT")});
    return home;
  }

  static std::unique_ptr<Sandbox> sandbox_;
};
std::unique_ptr<Sandbox> SandboxCatalog::sandbox_;

// The name is spliced in without escaping, so it must hold no quote or backslash. The organization
// given here is the one the broker's info must show later as its owner.
std::string brokerJSON(const std::string& name) {
  return R"({"name":")" + name +
         R"(","broker_url":"https://b.example","auth_username":"u","auth_password":"p",)"
         R"("owningOrganization":"demo-org","visibilities":[{"organization_name":"demo-org"}]})";
}

// Has a sandbox of its own, so the brokers it creates never show up in the fixture's tests. The
// suite name differs from the fixture's because GoogleTest doesn't allow TEST and TEST_F to share
// one.
TEST(SandboxCatalogBackEnds, BrokerLifeCycleOnBothBackEnds) {
  Sandbox sandbox(kBuild);
  SkHome home(kBuild, sandbox);
  home.MustRun({"catalog", "console-api", sandbox.Env("CONSOLE_API_ENDPOINT")});
  // The console back end by the sandbox's /info answer, then BSS by name.
  for (const std::map<std::string, std::string>& env :
       std::vector<std::map<std::string, std::string>>{{}, {{"SERVICE_BROKER_ENDPOINT", "BSS"}}}) {
    SCOPED_TRACE(env.empty() ? "chosen through /info" : "BSS");
    // Both rounds use the same sandbox, so each has its own broker name: e2e-info and e2e-info-v2
    // in the first, e2e-bss and e2e-bss-v2 in the second. A broker left over from the first round
    // can't cause a conflict in the second.
    const std::string name = env.empty() ? "e2e-info" : "e2e-bss";
    const std::string renamed = name + "-v2";
    // The order matters. The duplicate needs the broker just created, the refused rename must
    // leave the old name in place for the allowed one, and the lookup after it proves the old name
    // is gone. Looking up a missing broker fails with status 1, while deleting one again ends with
    // 0. The last four cases leave out arguments and change nothing.
    const std::vector<CatalogCase> cases = {
        {{"service-broker-create", brokerJSON(name)},
         0,
         "Creating service broker '" + name + "'...\nOK\nService broker '" + name + "' was created.\n\n"},
        {{"service-broker", name},
         0,
         "Getting the info of service broker '" + name + "'...\nOK\n" + std::string(26, ' ') +
             "\nService Broker Name:   " + name +
             "   \nCreator:               admin(uid-admin)   \nOwning Organization:   "
             "demo-org(org-833323bd)   \n\n"},
        // A second broker of the same name: the service's error, nothing changed.
        {{"service-broker-create", brokerJSON(name)},
         1,
         "Creating service broker '" + name +
             "'...\nFAILED\nError response from server.\nStatus code: 409\nDescription: A service "
             "broker named '" +
             name + "' already exists.\n\n"},
        // A rename needs --allow-rename, also when only the letter case differs.
        {{"service-broker-update", name, brokerJSON("E2E")},
         1,
         "FAILED\nCannot rename the service broker. Please check the 'name' property or specify "
         "--allow-rename flag.\n\n"},
        {{"service-broker-update", name, brokerJSON(renamed), "--allow-rename"},
         0,
         "Updating service broker '" + name + "'...\nOK\nService broker '" + name + "' was updated.\n\n"},
        {{"service-broker", name},
         1,
         "Getting the info of service broker '" + name + "'...\nFAILED\nService broker '" + name +
             "' was not found.\n\n"},
        {{"service-broker-delete", renamed, "-f"},
         0,
         "Deleting service broker '" + renamed + "'...\nOK\nService broker '" + renamed + "' was deleted.\n"},
        {{"service-broker-delete", renamed, "-f"},
         0,
         "Deleting service broker '" + renamed + "'...\nService broker '" + renamed + "' was not found.\n"},
        {{"service-broker"}, 2, "FAILED\nIncorrect Usage.\n\nNAME:\n   service-broker - "},
        {{"service-broker-create"}, 2, "FAILED\nIncorrect Usage.\n\nNAME:\n   service-broker-create - "},
        {{"service-broker-update", name},
         2,
         "FAILED\nIncorrect Usage.\n\nNAME:\n   service-broker-update - "},
        {{"service-broker-delete"}, 2, "FAILED\nIncorrect Usage.\n\nNAME:\n   service-broker-delete - "},
    };
    ExpectRuns(home, cases, env);
  }
}

TEST_F(SandboxCatalog, ServiceOfferings) {
  auto home = Home();
  // The 26 spaces are the table's empty header row. The longest label, "Service Broker GUID:", has
  // 20 characters, each column is followed by three spaces, and the second header cell is empty:
  // 20 + 3 + 0 + 3. The second delete depends on the first and reports the offering as not found,
  // yet still with status 0.
  ExpectRuns(*home,
             {
                 {{"service-offering", "kms"},
                  0,
                  "Getting the info of service offering 'kms'...\nOK\n" + std::string(26, ' ') +
                      "\n"
                      "Label:                 kms   \n"
                      "Provider:              core   \n"
                      "Version:               1.4   \n"
                      "GUID:                  7d3c0005-5e1a-4c2b-9f00-0000000a11d3   \n"
                      "Documentation URL:     https://docs.skyloft.example/kms/docs   \n"
                      "Service Broker GUID:   b0000001-0000-4000-8000-000000000000   \n"
                      "Service Plans URL:     /v2/services/7d3c0005-5e1a-4c2b-9f00-0000000a11d3/"
                      "service_plans   \n"
                      "Created:               2023-06-15T09:25:00Z   \n"
                      "Updated:               2024-06-06T16:45:12Z   \n"
                      "Tags:                  skyloft_created   \n"
                      "Requires:              syslog_drain   \n"
                      "Active:                Yes   \n"
                      "Bindable:              No   \n"
                      "Plan Updateable:       No   \n"
                      "Description:           Encryption keys   \n\n"},
                 {{"service-offering", "nope"},
                  1,
                  "Getting the info of service offering 'nope'...\nFAILED\nService offering 'nope' was "
                  "not found.\n\n"},
                 {{"service-offering-delete", "speech_to_text", "-f"},
                  0,
                  "Deleting service offering 'speech_to_text'...\nOK\nService offering 'speech_to_text' "
                  "was deleted.\n"},
                 {{"service-offering-delete", "speech_to_text", "-f"},
                  0,
                  "Deleting service offering 'speech_to_text'...\nService offering 'speech_to_text' was "
                  "not found.\n"},
                 {{"service-offering"}, 2, "FAILED\nIncorrect Usage.\n\nNAME:\n   service-offering - "},
                 {{"service-offering-delete"},
                  2,
                  "FAILED\nIncorrect Usage.\n\nNAME:\n   service-offering-delete - "},
             });

  // The list walks every page of the sandbox; the deleted offering is gone.
  ProcessResult list = home->Run({"catalog", "service-offerings"});
  EXPECT_EQ(list.status, 0) << list.out;
  EXPECT_TRUE(list.out.starts_with("Listing Skyloft public service offerings...\nOK\nLabel    ")) << list.out;
  EXPECT_NE(list.out.find("\nmqcloud "), std::string::npos) << list.out;  // on the last page
  // Depends on the delete cases above having run against the same sandbox.
  EXPECT_EQ(list.out.find("speech_to_text"), std::string::npos) << list.out;
  // Counts lines: two for the progress message and OK, one for the column headings, twelve
  // offerings and one closing empty line, 16 in all. A change to the number of offerings in the
  // sandbox changes the twelve.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2 + 1 + 12 + 1) << list.out;
}

TEST_F(SandboxCatalog, TemplateRegistry) {
  auto home = Home();
  // The template is registered and removed again before the registry is listed, so the listing
  // shows just the three entries that were there already. Cells are padded to the longest one plus
  // three spaces: "nodejs-starter" has 14 characters, so the URLs start after 17.
  ExpectRuns(*home,
             {
                 {{"template-register", "e2e-tpl", "https://t.example/m.json"},
                  0,
                  "Registering template 'e2e-tpl'...\nOK\nTemplate 'e2e-tpl' was registered.\n"},
                 {{"template-deregister", "e2e-tpl", "-f"}, 0, "Deregistering template 'e2e-tpl'...\nOK\n"},
                 {{"template-deregister", "e2e-tpl", "-f"},
                  0,
                  "Deregistering template 'e2e-tpl'...\nTemplate 'e2e-tpl' not found\n"},
                 {{"template-registry"},
                  0,
                  "Listing Skyloft template registry...\n\n"
                  "ID               URL   \n"
                  "java-liberty     https://templates.sandbox.example/java-liberty/metadata.json   \n"
                  "nodejs-starter   https://templates.sandbox.example/nodejs/metadata.json   \n"
                  "python-flask     https://templates.sandbox.example/python-flask/metadata.json   \n\n"},
                 {{"template-register", "only-one"},
                  2,
                  "FAILED\nIncorrect Usage.\n\nNAME:\n   template-register - "},
                 {{"template-deregister"}, 2, "FAILED\nIncorrect Usage.\n\nNAME:\n   template-deregister - "},
             });
}

}  // namespace
