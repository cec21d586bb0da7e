/*
 * Checks that Verify on a strict FakeServer reports requests without a stub and stubs without a
 * request, and reports each problem once.
 */
#include "support/fake_server.h"

#include "sdk/common/rest/client.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <tuple>

namespace support {
namespace {

using sdk::common::rest::Client;
using sdk::common::rest::NewRequest;

// These tests look at what the server recorded, not at the client's outcome.
void Get(const FakeServer& server, const std::string& path) {
  std::ignore = Client{}.Do(NewRequest("GET", server.URL() + path));
}

TEST(StrictFakeServer, ScriptedAndUsedStubsPass) {
  FakeServer server(FakeServer::StrictOptions());
  server.On("GET", "/a", Reply(200, "{}"));
  // The stub for "/a" also answers "/a?x=1": the query takes no part in the match.
  Get(server, "/a?x=1");
  server.Verify();
}

TEST(StrictFakeServer, ReportsUnscriptedRequestsAndUnusedStubsOnce) {
  FakeServer server(FakeServer::StrictOptions());
  server.On("GET", "/used", Reply(200, "{}"));
  server.On("DELETE", "/unused", Reply(204));
  Get(server, "/used");
  EXPECT_NONFATAL_FAILURE(server.Verify(), "stub never used: DELETE /unused");
  Get(server, "/other");
  // The macro accepts exactly one failure, so a second report of DELETE /unused would fail here.
  EXPECT_NONFATAL_FAILURE(server.Verify(), "unscripted request: GET /other");
  server.Verify();  // nothing new: no failure
}

}  // namespace
}  // namespace support
