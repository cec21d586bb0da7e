// The service offering commands run as the host runs them, against a
// loopback fake console.

#include "e2e/console_e2e.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace e2e;

// East Asian characters take two columns each; a line break spreads a row
// over two lines.
const char* kPage = R"({"next_url": null, "resources": [
  {"metadata": {"guid": "g-1", "created_at": "2016-01-01", "updated_at": "2016-02-02"},
   "entity": {"label": "数据库", "provider": "core", "version": "1.0", "active": true, "bindable": true,
              "plan_updateable": false, "description": "two\nlines", "vex_longDescription": "long",
              "tags": ["sql", "db"], "requires": ["syslog"], "url": "https://u", "info_url": "https://i",
              "documentation_url": "https://d", "service_broker_guid": "b-1",
              "service_plans_url": "/v2/services/g-1/service_plans"}},
  {"metadata": {"guid": "g-2", "created_at": "2017-03-03", "updated_at": "2017-04-04"},
   "entity": {"label": "cache", "provider": "", "version": "", "active": false, "bindable": false,
              "plan_updateable": true, "description": "short", "tags": []}}]})";

// The same page is printed without and with the description columns, then replaced by an empty
// one.
TEST(ServiceOfferingsEndToEnd, ListsBothWidthsAndAnEmptyCatalog) {
  FakeServer console;
  console.On("GET", "/rest/v2/services", reply(200, kPage));
  Home home;

  support::ProcessResult narrow = runOnConsole(home, console, {"service-offerings"});
  EXPECT_EQ(narrow.status, 0) << narrow.out << narrow.err;
  // The first label has three characters but takes six columns, so the column is 6 + 3 = 9 wide,
  // and "Label" and "cache" are padded to match. Counting characters or bytes would shift the rest
  // of the row.
  EXPECT_EQ(narrow.out,
            "Listing Skyloft public service offerings...\n"
            "OK\n"
            "Label    Provider   Version   Active   Bindable   Plan Updateable   Created      Updated   \n"
            "数据库   core       1.0       Yes      Yes        No                2016-01-01   2016-02-02   \n"
            "cache                         No       No         Yes               2017-03-03   2017-04-04   \n"
            "\n");
  EXPECT_EQ(console.LastRequest().Target(),
            "/rest/v2/services?env_id=arkwell%3Ayq%3Ar1&inline-relations-depth=1");

  support::ProcessResult wide = runOnConsole(home, console, {"service-offerings", "-d"});
  EXPECT_EQ(wide.status, 0) << wide.out << wide.err;
  // Description and Long Description are added at the right. The second line of the first
  // description goes on a line of its own, indented by the eight columns before it: 9 + 11 + 10 +
  // 9 + 11 + 18 + 13 + 13 = 94. The second offering has no long description, so its cell is blank.
  EXPECT_EQ(wide.out,
            "Listing Skyloft public service offerings...\n"
            "OK\n"
            "Label    Provider   Version   Active   Bindable   Plan Updateable   Created      Updated      "
            "Description   Long Description   \n"
            "数据库   core       1.0       Yes      Yes        No                2016-01-01   2016-02-02   "
            "two           long   \n"
            "                                                                                              "
            "lines            \n"
            "cache                         No       No         Yes               2017-03-03   2017-04-04   "
            "short            \n"
            "\n");

  // Replaces the reply for the same path. Here next_url is absent, in the page above it is null,
  // and both end the listing.
  console.On("GET", "/rest/v2/services", reply(200, R"({"resources": []})"));
  // The surplus argument changes nothing: status 0 and the usual text, with no OK line when there
  // is nothing to list.
  support::ProcessResult empty = runOnConsole(home, console, {"service-offerings", "extra"});
  EXPECT_EQ(empty.status, 0) << empty.out << empty.err;
  EXPECT_EQ(empty.out,
            "Listing Skyloft public service offerings...\nNo public service offerings were found.\n\n");
}

TEST(ServiceOfferingsEndToEnd, ShowsEveryRowOrLeavesTheEmptyOnesOutWithBooleansInGerman) {
  FakeServer console;
  // Imitates the label filter of the service for "cache" alone. The other lookup gets the whole
  // page, from which the first offering has to be shown.
  console.On("GET", "/rest/v2/services", [](const RecordedRequest& r) {
    std::string body = kPage;
    if (r.Query.find("q=label%3Acache") != std::string::npos) {
      // Cuts the page at the second resource and puts a new opening in front; the closing brackets
      // come along with the tail. The search text has to match the page to the blank, or find
      // returns npos and substr throws.
      size_t second = body.find(R"({"metadata": {"guid": "g-2")");
      body = R"({"resources": [)" + body.substr(second);
    }
    return reply(200, body);
  });
  Home home;

  support::ProcessResult full = runOnConsole(home, console, {"service-offering", "数据库"});
  EXPECT_EQ(full.status, 0) << full.out << full.err;
  // The blank heading is 26 wide: 20 for the longest label, "Service Broker GUID:", plus two gaps
  // of 3. The second description line is indented by 23, to stay in the value column.
  EXPECT_EQ(full.out,
            "Getting the info of service offering '数据库'...\n"
            "OK\n"
            "                          \n"
            "Label:                 数据库   \n"
            "Provider:              core   \n"
            "Version:               1.0   \n"
            "GUID:                  g-1   \n"
            "URL:                   https://u   \n"
            "Info URL:              https://i   \n"
            "Documentation URL:     https://d   \n"
            "Service Broker GUID:   b-1   \n"
            "Service Plans URL:     /v2/services/g-1/service_plans   \n"
            "Created:               2016-01-01   \n"
            "Updated:               2016-02-02   \n"
            "Tags:                  sql, db   \n"
            "Requires:              syslog   \n"
            "Active:                Yes   \n"
            "Bindable:              Yes   \n"
            "Plan Updateable:       No   \n"
            "Description:           two   \n"
            "                       lines   \n"
            "Long Description:      long   \n"
            "\n");
  // The label is sent as UTF-8 with each byte encoded, three per character: %E6%95%B0 is the first
  // one.
  EXPECT_EQ(console.LastRequest().Query,
            "env_id=arkwell%3Ayq%3Ar1&inline-relations-depth=1&q=label%3A%E6%95%B0%E6%8D%AE%E5%BA%93");

  // The empty string is the standard input, and the last argument selects the language of the run.
  support::ProcessResult sparse =
      runOnConsole(home, console, {"service-offering", "cache"}, "", "de_DE.UTF-8");
  EXPECT_EQ(sparse.status, 0) << sparse.out << sparse.err;
  // Rows whose value is empty or absent, such as provider, version and tags, are left out. A false
  // boolean is a value, so it stays and is printed as "Nein".
  EXPECT_EQ(sparse.out,
            "Informationen zum Serviceangebot 'cache' werden abgerufen...\n"
            "OK\n"
            "                          \n"
            "Bezeichnung:           cache   \n"
            "GUID:                  g-2   \n"
            "Erstellt:              2017-03-03   \n"
            "Aktualisiert:          2017-04-04   \n"
            "Aktiv:                 Nein   \n"
            "Bindbar:               Nein   \n"
            "Plan aktualisierbar:   Ja   \n"
            "Beschreibung:          short   \n"
            "\n");
}

TEST(ServiceOfferingsEndToEnd, DeleteForcedConfirmedDeclinedAndMissing) {
  FakeServer console;
  console.On("DELETE", "/rest/services/deleteServiceOffering/my db", reply(200, ""));
  console.On("DELETE", "/rest/services/deleteServiceOffering/gone", reply(404, ""));
  Home home;
  const std::string question = "Are you sure you want to delete the service offering 'my db'? (yes/no) > ";
  const std::string deleted =
      "Deleting service offering 'my db'...\nOK\nService offering 'my db' was deleted.\n";
  struct Case {
    std::vector<std::string> args;
    std::string input, out;
    size_t requests;
  };
  const Case cases[] = {
      {{"service-offering-delete", "my db", "-f"}, "", deleted, 1},
      {{"service-offering-delete", "my db"}, "yes\n", question + "yes\n" + deleted, 1},
      {{"service-offering-delete", "my db"}, "no\n", question + "no\n", 0},
      {{"service-offering-delete", "-f", "gone"},
       "",
       "Deleting service offering 'gone'...\nService offering 'gone' was not found.\n",
       1},
  };
  for (const Case& c : cases) {
    console.ClearRequests();
    support::ProcessResult r = runOnConsole(home, console, c.args, c.input);
    EXPECT_EQ(r.status, 0) << c.input << r.out << r.err;
    EXPECT_EQ(r.out, c.out) << c.input;
    ASSERT_EQ(console.Requests().size(), c.requests) << c.input;
    if (c.requests) {
      EXPECT_EQ(console.LastRequest().Method, "DELETE");
    }
  }
  EXPECT_EQ(console.Requests()[0].Target(),
            "/rest/services/deleteServiceOffering/gone?env_id=arkwell%3Ayq%3Ar1");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainMemory = false;
#elif defined(__has_feature)
constexpr bool kPlainMemory = !__has_feature(address_sanitizer);
#else
constexpr bool kPlainMemory = true;
#endif

// The highest resident size of any child waited for so far, in bytes.
long PeakChildMemory() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss * 1024L;
}

// `count` copies of `unit` between `head` and `tail`, with commas.
std::string Repeated(const std::string& head, const std::string& unit, size_t count,
                     const std::string& tail) {
  std::string body = head;
  body.reserve(head.size() + count * (unit.size() + 1) + tail.size());
  for (size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += unit;
  }
  return body + tail;
}

// An answer of tiny elements within the byte cap ends the command with the
// bound it passes, in little memory, rather than with millions of rows.
TEST(ServiceOfferingsEndToEnd, AnAnswerOfTinyElementsStopsAtWhatItMayDecodeTo) {
  const std::string tooManyValues =
      "the JSON document holds more than 1000000 values, the most one document may hold; giving up";
  const std::string tooManyRecords =
      "the answer decodes to more than 100000 records, the most one answer may decode to; giving up";
  struct Case {
    std::string body, error;
  };
  const Case cases[] = {
      {Repeated(R"({"resources":[)", R"({"entity":{}})", 100001, "]}"), tooManyRecords},
      {Repeated(R"({"resources":[],"x":[)", "{}", 1000000, "]}"), tooManyValues},
      // 64 MB, the most one answer may bring.
      {Repeated(R"({"resources":[)", R"({"entity":{}})", 4793000, "]}"), tooManyValues},
  };
  FakeServer console;
  Home home;
  for (const Case& c : cases) {
    console.On("GET", "/rest/v2/services", reply(200, c.body));
    support::ProcessResult r = runOnConsole(home, console, {"service-offerings"});
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 400) << r.err;
    EXPECT_EQ(r.out, "Listing Skyloft public service offerings...\nFAILED\n" + c.error + "\n\n")
        << r.out.substr(0, 400);
  }
  if (kPlainMemory) {
    // The plug-in took 8.5 GB for the 64 MB answer when nothing bounded what it decodes to.
    EXPECT_LT(PeakChildMemory(), 400L << 20) << PeakChildMemory();
  }

  // Exactly the bound of records is an answer like any other.
  console.On("GET", "/rest/v2/services",
             reply(200, Repeated(R"({"resources":[)", R"({"entity":{}})", 100000, "]}")));
  support::ProcessResult full = runOnConsole(home, console, {"service-offerings"});
  EXPECT_EQ(full.status, 0) << full.out.substr(0, 400) << full.err;
  EXPECT_EQ(std::count(full.out.begin(), full.out.end(), '\n'), 100000 + 4);
}

// Whatever memory the system gives, the plug-in never ends with an abort:
// short of what a command needs, it says so on standard error and ends with
// status 1.
TEST(ServiceOfferingsEndToEnd, OutOfMemoryIsALineAndStatusOne) {
  if (!kPlainMemory) GTEST_SKIP() << "the sanitizer reserves more address space than any limit here";
  FakeServer console;
  Home home;
  // A million values of some 64 MB in memory, from a 3 MB answer.
  console.On("GET", "/rest/v2/services",
             reply(200, Repeated(R"({"resources":[],"x":[)", "[]", 999990, "]}")));
  std::map<std::string, std::string> env = environment(home, console);
  env["CONSOLE_API_ENDPOINT"] = console.URL();
  int outOfMemory = 0;
  support::ProcessResult last;
  for (int megabytes = 40; megabytes <= 400; megabytes += 10) {
    const std::string script =
        "ulimit -v " + std::to_string(megabytes * 1024) + "; exec \"$0\" service-offerings";
    last = support::RunProgram({"/bin/sh", "-c", script, support::PluginPath()}, {.env = env});
    SCOPED_TRACE(std::to_string(megabytes) + " MB: " + last.out + last.err);
    EXPECT_LT(last.status, 128);  // not ended by a signal
    if (last.status == 0) break;
    EXPECT_EQ(last.status, 1);
    if (last.err == "out of memory: the command needs more memory than it may have\n") {
      ++outOfMemory;
      EXPECT_EQ(last.out, "Listing Skyloft public service offerings...\n");
    }
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_EQ(last.status, 0) << last.out << last.err;
  EXPECT_EQ(last.out,
            "Listing Skyloft public service offerings...\nNo public service offerings were found.\n\n");
}

}  // namespace
