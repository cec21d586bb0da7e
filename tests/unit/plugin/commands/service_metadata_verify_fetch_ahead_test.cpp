// service-metadata-verify over all services with the real catalog client
// against a loopback catalog: fetching ahead on several connections must
// print exactly what one connection prints, stop where it stops, and renew
// an expired token once for every request it failed.

#include "plugin/commands/service_metadata_verify.h"

#include "sdk/skyloft/terminal/ui.h"
#include "support/fake_context.h"
#include "support/fake_server.h"
#include "support/scoped_colors.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

namespace plugin::commands {
namespace {

using support::FakeServer;
using support::RecordedRequest;
using support::ScriptedResponse;
using json = nlohmann::json;

// The top level has 23 entries as well: services 8 and 9 move into the group, while the group and
// the stray plan are added. At 5 to a page, the offsets run 0, 5, 10, 15, 20.
constexpr int kServices = 23;
constexpr int kPageSize = 5;
// Has to equal the token the context starts with, or no request would be taken for an expired one.
const std::string kOldToken = "Bearer iam-token";  // PublicCloudContext's

ScriptedResponse answer(int status, const json& body) {
  ScriptedResponse r;
  r.Status = status;
  r.Body = body.dump();
  return r;
}

json entry(const std::string& kind, const std::string& name, bool rc, const std::string& location = "") {
  json e = {{"id", "crn:v1:test:" + name}, {"name", name}, {"kind", kind}, {"metadata", {{"rc_compatible", rc}}}};
  // Without a location the deployment object is left out altogether, not sent with an empty
  // string.
  if (!location.empty()) e["metadata"]["deployment"] = {{"location", location}};
  return e;
}

// Holds requests that carry the expired token until `need` of them wait at
// once (or a few seconds have passed), then lets them all fail with 401.
struct ExpiredToken {
  explicit ExpiredToken(int n) : need(n) {}

  const int need;
  std::mutex mu;
  std::condition_variable cv;
  int waiting = 0;
  // High-water mark of waiting, read by the test after the run as proof that requests overlapped.
  int mostWaiting = 0;
  // Stays true once set, so requests that come later with the old token fail without waiting.
  bool open = false;

  void hold() {
    std::unique_lock lock(mu);
    mostWaiting = std::max(mostWaiting, ++waiting);
    if (waiting >= need) open = true;
    cv.notify_all();
    // The wait gives up the lock, which lets further requests in to be counted. The time limit
    // keeps a client that sends too few at once from hanging; the test then fails on mostWaiting
    // instead.
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return open; });
    --waiting;
  }
};

// A catalog of kServices services, kPageSize to a search page, with a plan
// entry (skipped) and a group whose two services come as its children. By
// the service number: passing, hybrid, inconsistent with its plan, or two
// broker types in one location. `failing` answers 500 with a catalog error;
// with `expired`, children requests with the old token get 401.
struct Catalog {
  explicit Catalog(const std::string& failing = "", ExpiredToken* expired = nullptr) {
    json top = json::array();
    for (int i = 0; i < kServices; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "s%02d", i);
      const std::string s = name;
      // 0 passes. 1 has a non-RC "favor" entry and is hybrid. 2 is itself non-RC above an RC plan,
      // so inconsistent. 3 puts an RC and a non-RC deployment both in "eu".
      const int shape = i % 4;
      json service = entry(i % 5 == 0 ? "iaas" : "service", s, shape != 2);
      json plans = json::array({entry("plan", s + "-a", true), entry("favor", s + "-b", shape != 1)});
      json deployments = json::array({entry("deployment", s + "-d1", true, "eu"),
                                      entry("deployment", s + "-d2", shape != 3, shape == 3 ? "eu" : "")});
      serve("/api/v1/crn:v1:test:" + s + "/*", json{{"resources", plans}}, failing, expired);
      serve("/api/v1/crn:v1:test:" + s + "-a/deployment", json{{"resources", deployments}}, failing, expired);
      serve("/api/v1/crn:v1:test:" + s + "-b/deployment", json{{"resources", json::array()}}, failing, expired);
      if (i == 3) top.push_back(entry("plan", "stray", true));
      if (i == 8 || i == 9) {
        if (i == 8) top.push_back(entry("service", "group", true));
        // top.back() is still the group for service 9, because nothing is pushed between the two.
        top.back()["children"].push_back(service);
        continue;
      }
      top.push_back(service);
    }
    // The handler outlives the constructor, so it captures copies of top and failing. It does not
    // look at the token: with an expired one the search still succeeds and the children requests
    // are the ones to fail.
    server.On("GET", "/api/v1", [top, failing](const RecordedRequest& r) {
      // The first request has no offset and starts at 0; 7 is the length of "offset=".
      const size_t at = r.Query.find("offset=");
      const int offset = at == std::string::npos ? 0 : std::stoi(r.Query.substr(at + 7));
      if (!failing.empty() && failing == "page " + std::to_string(offset))
        return answer(500, {{"code", 500}, {"message", "boom"}});
      json page = {{"resources", json::array()}};
      for (int i = offset; i < std::min<int>(offset + kPageSize, static_cast<int>(top.size())); ++i)
        page["resources"].push_back(top[static_cast<size_t>(i)]);
      // The last page carries no "next", which ends the search: at offset 20, 20 + 5 is not below
      // 23.
      if (offset + kPageSize < static_cast<int>(top.size()))
        page["next"] = "?include=%2A&offset=" + std::to_string(offset + kPageSize);
      return answer(200, page);
    });
  }

  void serve(const std::string& path, const json& body, const std::string& failing, ExpiredToken* expired) {
    // Copies the arguments, but expired only as a pointer, so the ExpiredToken has to outlive this
    // catalog's server.
    server.On("GET", path, [=](const RecordedRequest& r) {
      if (expired && r.Header("Authorization") == kOldToken) {
        expired->hold();
        return answer(401, {{"code", 401}, {"message", "token expired"}});
      }
      if (path == failing) return answer(500, {{"code", 500}, {"message", "boom"}});
      return answer(200, body);
    });
  }

  // Sorted, because requests on several connections arrive in no fixed order; duplicates are kept.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const RecordedRequest& r : server.Requests()) out.push_back(r.Target());
    std::sort(out.begin(), out.end());
    return out;
  }

  FakeServer server;
};

struct AheadOutcome {
  std::string out;
  std::string error;
  bool operator==(const AheadOutcome&) const = default;
};

// Lets GoogleTest show both texts when a comparison fails.
std::ostream& operator<<(std::ostream& os, const AheadOutcome& o) { return os << o.out << "\nerror: " << o.error; }

AheadOutcome verifyAll(const Catalog& catalog, int connections, support::PublicCloudContext& context) {
  // The command under test is built without a factory, so the endpoint and the connection limit
  // reach it through the environment. Both must be set before it is set up and run.
  support::ScopedEnv env{{"RESOURCE_CATALOG_ENDPOINT", catalog.server.URL()},
                         {"OFFERKEEP_MAX_CONNECTIONS", std::to_string(connections)}};
  std::istringstream in;
  std::ostringstream out;
  auto ui = sdk::skyloft::terminal::NewUI(in, out);
  ServiceMetadataVerify cmd;
  cmd.Setup(*ui, context);
  sdk::common::Error err = cmd.Run(sdk::common::cli::Context({}, {}));
  return {out.str(), sdk::common::ErrorText(err)};
}

AheadOutcome verifyAll(const Catalog& catalog, int connections) {
  support::PublicCloudContext context;
  return verifyAll(catalog, connections, context);
}

TEST(ServiceMetadataVerifyFetchAhead, PrintsWhatOneConnectionPrintsOnAtMostTheConnectionsAllowed) {
  support::ScopedColors colors(false);
  Catalog one, eight;
  const AheadOutcome sequential = verifyAll(one, 1);
  // The catalog holds every kind of outcome, including the group's leaves.
  for (const char* text : {"Verification passed for service s00\n", "Service s01 is hybrid.\n",
                           "found between plan s02-a and its parent.", "found in location eu.",
                           "Verifying service s09...\n"})
    EXPECT_NE(sequential.out.find(text), std::string::npos) << text;
  EXPECT_EQ(sequential.error, "Error is detected. Check the messages above.");
  EXPECT_EQ(one.server.Connections(), 1);

  EXPECT_EQ(verifyAll(eight, 8), sequential);
  // On a run that reaches the end, fetching ahead must ask for the same things the same number of
  // times, with nothing extra.
  EXPECT_EQ(eight.targets(), one.targets());
  EXPECT_LE(eight.server.Connections(), 8);
}

// Compares output and error but not the requests, since some fetched ahead may already have gone
// out beyond the point of failure. The failures cover children of a service, deployments of a plan
// and the third search page.
TEST(ServiceMetadataVerifyFetchAhead, AnErrorEndsTheRunWhereOneConnectionEndsIt) {
  support::ScopedColors colors(false);
  for (const std::string failing : {"/api/v1/crn:v1:test:s07/*", "/api/v1/crn:v1:test:s12-a/deployment",
                                    "page 10", "/api/v1/crn:v1:test:s04/*"}) {
    SCOPED_TRACE(failing);
    Catalog one(failing), eight(failing);
    const AheadOutcome sequential = verifyAll(one, 1);
    EXPECT_EQ(sequential.error, "[500] boom");
    EXPECT_EQ(verifyAll(eight, 8), sequential);
  }
}

TEST(ServiceMetadataVerifyFetchAhead, OneRefreshForAllTheRequestsAnExpiredTokenFailed) {
  support::ScopedColors colors(false);
  Catalog plain;
  const AheadOutcome unexpired = verifyAll(plain, 1);
  for (const bool refreshes : {true, false}) {
    SCOPED_TRACE(refreshes ? "refreshed" : "refresh refused");
    // Declared before the catalog so that it is destroyed after the server whose handlers use it.
    ExpiredToken expired(3);
    Catalog catalog("", &expired);
    support::PublicCloudContext context;
    // The second token is there so that a needless second refresh would succeed and be caught by
    // the count below, not by an error.
    if (refreshes) context.refresh_iam = support::TokenSequence({"Bearer iam-2", "Bearer iam-3"});
    const AheadOutcome o = verifyAll(catalog, 8, context);
    EXPECT_EQ(context.iam_refreshes, 1);
    EXPECT_GE(expired.mostWaiting, 3) << "the requests did not run side by side";
    if (refreshes) {
      EXPECT_EQ(o, unexpired);
    } else {
      // The first children request, for s00, already fails, so the output stops after its progress
      // line.
      EXPECT_EQ(o, (AheadOutcome{"Verifying all services...\nVerifying service s00...\n",
                            "Login expired. Use 'sk login' to relogin and try again.\n"}));
    }
  }
}

}  // namespace
}  // namespace plugin::commands
