/*
 * Checks the resource catalog repository from its calls down to the requests sent and back up to
 * the decoded entries or errors. Each test scripts a recording transport, builds a repository over
 * a catalog client on it and compares addresses, headers, entries or error texts. Paging, decoding
 * limits, error mapping and token refresh are all tested through the public calls, so a change in
 * either layer shows up here. The last two tests look at the client's address building alone and
 * send nothing.
 */
#include "plugin/api/resource_catalog_repository.h"

#include "plugin/api/client/resource_catalog_client.h"
#include "plugin/api/endpoints.h"
#include "sdk/platform/process.h"
#include "support/fake_context.h"
#include "support/recording_transport.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace plugin::api {
namespace {

using client::APIError;
using client::ResourceNotFoundError;
using FakeContext = support::PublicCloudContext;
using support::RecordedRequest;
using support::RecordingTransport;
using support::ScriptedResponse;

ScriptedResponse reply(int status, std::string body) {
  ScriptedResponse r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

// The client and the repository get the same context, so a token or refresh function has to be set
// on it before the calls that need it. Tests declare the server and the context first, so that
// both outlive the repository.
std::unique_ptr<ResourceCatalogRepository> repositoryFor(RecordingTransport& server, FakeContext& context) {
  return resourceCatalogRepositoryOver(
      client::NewResourceCatalogClient(server.URL(), context, server.Share()), context);
}

// Lists the top level only and keeps its order; children have to be checked separately.
std::vector<std::string> ids(const std::vector<models::Entry>& entries) {
  std::vector<std::string> out;
  for (const models::Entry& e : entries) out.push_back(e.ID);
  return out;
}

// The question mark is written even when the query is empty, which is why a plain reload reads
// "POST /reload?" in the expected lines.
std::string pathAndQuery(const RecordedRequest& r) { return r.Method + " " + r.Path + "?" + r.Query; }

TEST(ResourceCatalogRepository, SendsTheExactAddressesQueriesAndHeaders) {
  RecordingTransport server{/*strict=*/true};
  server.On("GET", "/api/v1", reply(200, R"({"resources": [{"id": "s1"}]})"));
  server.On("GET", "/api/v1/e1", reply(200, R"({"id": "e1", "name": "n"})"));
  server.On("GET", "/api/v1/s1/*", reply(200, R"({"resources": [{"id": "p1"}]})"));
  server.On("GET", "/api/v1/p1/deployment", reply(200, R"({"resources": []})"));
  server.On("POST", "/reload", reply(200, ""));
  FakeContext context;
  context.iam_token = "Bearer iam-1";
  auto repo = repositoryFor(server, context);

  // The two keywords are joined by a space into one q parameter. In the query a space becomes +,
  // the colon %3A and the star %2A, giving db+kind%3Aservice+x%2Ay.
  SearchOption option;
  option.Query = Query().Keyword("db kind:service").Keyword("x*y");
  option.SortBy = "name";
  option.Desending = true;
  ASSERT_TRUE(repo->Search(option, true, false));
  ASSERT_TRUE(repo->Search(std::nullopt, false, false));
  // A depth of -1 asks for all levels and is sent as a star, while Get, two lines on, sends
  // depth=0.
  ASSERT_TRUE(repo->DrillDown("e1", -1, true));
  ASSERT_TRUE(repo->Get("e1", false));
  ASSERT_TRUE(repo->GetChildren("s1", "*"));
  ASSERT_TRUE(repo->GetChildren("p1", "deployment"));
  // The flag decides whether account=global is added, here as in the searches above; the body is
  // the same either way.
  ASSERT_EQ(repo->ReloadFromCF({"cf-name", "e1"}, true), nullptr);
  ASSERT_EQ(repo->ReloadFromCF({"cf-name", "e1"}, false), nullptr);

  std::vector<std::string> lines;
  for (const RecordedRequest& r : server.Requests()) lines.push_back(pathAndQuery(r));
  // Requests are compared in the order of the calls. Within a query the parameters are sorted by
  // name, so account comes before include whatever the order in which they were set.
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "GET /api/v1?account=global&descending=true&include=%2A&q=db+kind%3Aservice+x%2Ay&sort-by=name",
          "GET /api/v1?include=%2A",
          "GET /api/v1/e1?account=global&depth=%2A&include=%2A",
          "GET /api/v1/e1?depth=0&include=%2A",
          "GET /api/v1/s1/*?include=%2A",
          "GET /api/v1/p1/deployment?include=%2A",
          "POST /reload?account=global",
          "POST /reload?",
      }));
  for (const RecordedRequest& r : server.Requests()) {
    EXPECT_EQ(r.Header("Authorization"), "Bearer iam-1");
    EXPECT_EQ(r.Header("Accept-Language"), "*");
    EXPECT_EQ(r.Header("User-Agent"),
              "offerkeep CLI plugin v 0.2.8 /" + std::string(sdk::platform::OSName()));
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
  }
  // The name comes before the id, an order that sorted keys would not give.
  EXPECT_EQ(server.LastRequest().Body, R"({"service_name":"cf-name","service_id":"e1"})");
}

TEST(ResourceCatalogRepository, AnIDIsOnePathSegment) {
  // Unscripted requests are answered 404; only the addresses matter here.
  RecordingTransport server;
  // The repository is given ids that hold slashes, question marks and dots. If one were put into
  // the path unescaped, it would reach another entry or add a query parameter of its own.
  FakeContext context;
  auto repo = repositoryFor(server, context);
  std::ignore = repo->Get("../x", false);
  std::ignore = repo->Get("x?account=global", false);
  std::ignore = repo->DrillDown("svc0/../e-1", 2, false);
  std::ignore = repo->Get("..", false);
  std::ignore = repo->GetChildren("a/b c", "deployment");
  // The colons of the id are escaped, but the star that stands for every kind of child is sent as
  // it is.
  std::ignore = repo->GetChildren("crn:v1:x", "*");

  std::vector<std::string> lines;
  // Takes the path as it was sent, since in a decoded path %2F and a real slash look the same.
  for (const RecordedRequest& r : server.Requests()) lines.push_back(r.RawPath + "?" + r.Query);
  // In "../x" escaping the slash is enough, because "..%2Fx" is no longer a dot segment. A bare
  // ".." has no slash to escape, so its dots are written as %2E. A space is %20 here, not the +
  // used in queries.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "/api/v1/..%2Fx?depth=0&include=%2A",
                       "/api/v1/x%3Faccount%3Dglobal?depth=0&include=%2A",
                       "/api/v1/svc0%2F..%2Fe-1?depth=2&include=%2A",
                       "/api/v1/%2E%2E?depth=0&include=%2A",
                       "/api/v1/a%2Fb%20c/deployment?include=%2A",
                       "/api/v1/crn%3Av1%3Ax/*?include=%2A",
                   }));
}

TEST(ResourceCatalogRepository, DecodesEntriesAndFlattensSearchResultsUnlessRaw) {
  RecordingTransport server{/*strict=*/true};
  // The first root has a child p1 with leaves d1 and d2 and a child p2 without children; the
  // second root has no children at all.
  server.On("GET", "/api/v1", reply(200, R"({"resources": [
      {"id": "s1", "children": [{"id": "p1", "children": [{"id": "d1"}, {"id": "d2"}]}, {"id": "p2"}]},
      {"id": "s2"}]})"));
  server.On("GET", "/api/v1/s1/*",
            reply(200, R"({"resources": [{"id": "p1", "children": [{"id": "d1"}]}]})"));
  // The keys are spelled with capitals here and must still fill the same fields.
  server.On("GET", "/api/v1/e1", reply(200, R"({"ID": "e1", "Metadata": {"Original_Name": "cf"}})"));
  FakeContext context;
  auto repo = repositoryFor(server, context);

  auto flat = repo->Search(std::nullopt, false, false);
  ASSERT_TRUE(flat) << flat.error()->Error();
  // Flattening keeps only entries without children, in the order of the tree: s1 and p1 drop out,
  // and s2 stays because it is a leaf itself.
  EXPECT_EQ(ids(*flat), (std::vector<std::string>{"d1", "d2", "p2", "s2"}));
  // The same answer with the raw flag keeps the two roots.
  auto raw = repo->Search(std::nullopt, false, true);
  ASSERT_TRUE(raw);
  EXPECT_EQ(ids(*raw), (std::vector<std::string>{"s1", "s2"}));
  // Children are not flattened.
  auto children = repo->GetChildren("s1", "*");
  ASSERT_TRUE(children);
  ASSERT_EQ(ids(*children), (std::vector<std::string>{"p1"}));
  EXPECT_EQ(ids((*children)[0].Children), (std::vector<std::string>{"d1"}));
  auto entry = repo->Get("e1", false);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Metadata.OriginalName, "cf");
}

TEST(ResourceCatalogRepository, WalksPagesThroughRelativeAndAbsoluteNextUntilAnEmptyPage) {
  RecordingTransport server{/*strict=*/true};
  const std::string base = server.URL();
  server.On("GET", "/api/v1/s1/*", [](const RecordedRequest&) {
    return reply(200, R"({"resources": [{"id": "a"}, {"id": "b"}], "next": "page2?start=2"})");
  });
  server.On("GET", "/api/v1/s1/page2", [](const RecordedRequest&) {
    return reply(200, R"({"resources": [{"id": "c"}], "next": "/api/v1/other/../page3?start=3"})");
  });
  // The address is captured by value, so the handler does not depend on a local variable.
  server.On("GET", "/api/v1/page3", [base](const RecordedRequest&) {
    return reply(200, R"({"resources": [{"id": "d"}], "next": ")" + base + R"(/api/v1/page4"})");
  });
  // An empty page ends the walk even though it names a next page.
  server.On("GET", "/api/v1/page4", reply(200, R"({"resources": [], "next": "/api/v1/never"})"));
  FakeContext context;
  auto repo = repositoryFor(server, context);

  auto children = repo->GetChildren("s1", "*");
  ASSERT_TRUE(children) << children.error()->Error();
  EXPECT_EQ(ids(*children), (std::vector<std::string>{"a", "b", "c", "d"}));
  std::vector<std::string> lines;
  for (const RecordedRequest& r : server.Requests()) lines.push_back(pathAndQuery(r));
  // Each next address is used with its own query alone: the include parameter of the first request
  // is not carried over. No request for /api/v1/never appears.
  EXPECT_EQ(lines, (std::vector<std::string>{"GET /api/v1/s1/*?include=%2A", "GET /api/v1/s1/page2?start=2",
                                             "GET /api/v1/page3?start=3", "GET /api/v1/page4?"}));
}

// The same server with its scheme written in capitals is the same origin.
TEST(ResourceCatalogRepository, NextOnTheSameServerInAnotherSpellingIsFollowed) {
  RecordingTransport server{/*strict=*/true};
  // Only the scheme differs in case; the host is the one the transport answers for.
  const std::string next = "HTTP://service.test/api/v1/p2";
  server.On("GET", "/api/v1", reply(200, R"({"resources": [{"id": "a"}], "next": ")" + next + R"("})"));
  server.On("GET", "/api/v1/p2", reply(200, R"({"resources": [{"id": "b"}]})"));
  FakeContext context;
  auto repo = repositoryFor(server, context);
  auto found = repo->Search(std::nullopt, false, false);
  ASSERT_TRUE(found) << found.error()->Error();
  EXPECT_EQ(ids(*found), (std::vector<std::string>{"a", "b"}));
}

TEST(ResourceCatalogRepository, NextThatRepeatsOrDoesNotParseOrAPageWithoutResourcesEndsTheWalk) {
  struct Case {
    std::string page, error;
    // Tells apart an address refused before it was asked for from one that was read once and then
    // came up again.
    size_t requests;
  };
  // "?include=%2A" resolves to the very address just read, so one request is enough to notice it.
  // An address that starts with two slashes keeps the scheme but names another host, and https on
  // the same host is another origin too. A missing list is an error here, whereas an empty one
  // ends a walk normally.
  const Case cases[] = {
      {R"({"resources": [{"id": "a"}], "next": "?include=%2A"})", "was read before in this walk", 1},
      // "true" leads to /api/true, whose own "true" leads there again.
      {R"({"resources": [{"id": "a"}], "next": "true"})", "was read before in this walk", 2},
      {R"({"resources": [{"id": "a"}], "next": "/api/v1/p2"})", "was read before in this walk", 2},
      {R"({"resources": [{"id": "a"}], "next": "%zz"})", "parse", 1},
      {R"({"resources": [{"id": "a"}], "next": "http://[::1"})", "parse", 1},
      {R"({"next": "/api/v1/p2"})", "the page has no resources", 1},
      // The token goes with every page: a page on another server is never asked for.
      {R"({"resources": [{"id": "a"}], "next": "http://elsewhere.example/api/v1/p2"})",
       "paging stopped: the next page http://elsewhere.example/api/v1/p2 is not on http://service.test", 1},
      {R"({"resources": [{"id": "a"}], "next": "//localhost:1/api/v1/p2"})", "is not on", 1},
      {R"({"resources": [{"id": "a"}], "next": "https://service.test/api/v1/p2"})", "is not on", 1},
  };
  for (const Case& c : cases) {
    RecordingTransport server;
    server.On("GET", "/api/v1", reply(200, c.page));
    // The same page is served at the address its relative next leads to; read there, "true"
    // resolves to /api/true once more.
    server.On("GET", "/api/true", reply(200, c.page));
    server.On("GET", "/api/v1/p2", reply(200, R"({"resources": [{"id": "b"}], "next": "/api/v1/p2"})"));
    FakeContext context;
    auto repo = repositoryFor(server, context);
    auto found = repo->Search(std::nullopt, false, false);
    ASSERT_FALSE(found) << c.page;
    EXPECT_THAT(found.error()->Error(), ::testing::HasSubstr(c.error)) << c.page;
    EXPECT_EQ(server.Requests().size(), c.requests) << c.page;
  }
}

TEST(ResourceCatalogRepository, ABadPageDropsEarlierEntries) {
  RecordingTransport server{/*strict=*/true};
  server.On("GET", "/api/v1", reply(200, R"({"resources": [{"id": "a"}], "next": "/api/v1/p2"})"));
  // The number stands where a string is expected, so the second page cannot be decoded. The caller
  // gets the error alone, not a shortened list that looks complete.
  server.On("GET", "/api/v1/p2", reply(200, R"({"resources": [{"id": 7}]})"));
  FakeContext context;
  auto repo = repositoryFor(server, context);
  auto found = repo->Search(std::nullopt, false, false);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error()->Error(), "cannot decode number 7 into field Entry.id of type string");
  EXPECT_EQ(server.Requests().size(), 2u);
}

// An answer nested deeper than any real catalog is an error, not a crash.
TEST(ResourceCatalogRepository, DeeplyNestedChildrenAreADecodingError) {
  RecordingTransport server;
  std::string deep;
  // Each round opens one object and one list, and the next loop closes them in reverse, so the
  // text is valid JSON and only its depth can be the reason for the error.
  for (int i = 0; i < 10000; ++i) deep += R"({"id": "c", "children": [)";
  for (int i = 0; i < 10000; ++i) deep += "]}";
  server.On("GET", "/api/v1/e1", reply(200, deep));
  FakeContext context;
  auto entry = repositoryFor(server, context)->Get("e1", false);
  ASSERT_FALSE(entry);
  EXPECT_NE(entry.error()->Error().find("nesting deeper than 512 levels"), std::string::npos)
      << entry.error()->Error();
}

// The records of one answer are bounded, those of nested lists included;
// each answer of a walk has a bound of its own.
TEST(ResourceCatalogRepository, AnAnswerDecodesToAtMostTheBoundOfRecords) {
  // Joins count copies of one item with commas; the result still needs its brackets.
  auto many = [](size_t count, const std::string& item) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out;
  };
  const std::string tooMany =
      "the answer decodes to more than 100000 records, the most one answer may decode to; giving up";
  RecordingTransport server;
  // Each half holds 60000 records and would pass alone. Two of them under one entry make more than
  // 120000, so the test fails if every nested list is counted for itself.
  const std::string half = R"({"children":[)" + many(60000, "{}") + "]}";
  server.On("GET", "/api/v1/e1", reply(200, R"({"id":"e1","children":[)" + half + "," + half + "]}"));
  // The first page holds exactly 100000 records and passes; the second holds 100001 and is
  // refused. The query "p2" tells them apart, as the first request carries only include=%2A.
  server.On("GET", "/api/v1", [&](const RecordedRequest& r) {
    if (r.Query.find("p2") != std::string::npos)
      return reply(200, R"({"resources":[)" + many(100001, "{}") + "]}");
    return reply(200, R"({"next":"/api/v1?p2","resources":[)" + many(100000, "{}") + "]}");
  });
  FakeContext context;
  auto repo = repositoryFor(server, context);
  auto entry = repo->Get("e1", false);
  ASSERT_FALSE(entry);
  EXPECT_EQ(entry.error()->Error(), tooMany);
  // Asks for raw entries, so flattening plays no part in the result.
  auto found = repo->Search(std::nullopt, false, true);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error()->Error(), tooMany);
  // One request for the single entry and two for the walk.
  EXPECT_EQ(server.Requests().size(), 3u);  // the first page of the walk was within its bound
}

TEST(ResourceCatalogRepository, MapsCatalogErrors) {
  struct Case {
    std::string name;
    int status;
    std::string body;
    std::string text;
    // apiError says that the body carried a code. An error that is also notFound is found only
    // under its own type, which the last check of the loop takes into account.
    bool notFound, apiError;
  };
  // The number in brackets is the code from the body where there is one, and otherwise the HTTP
  // status: status 404 with code 409 gives [409] and is not a missing resource. Without a code,
  // the whole body follows the status as plain text. The code 99999999999 does not fit into 32
  // bits and has to be printed in full.
  const Case cases[] = {
      {"code 404 whatever the status", 500, R"({"code": 404, "message": "not found"})", "[404] not found",
       true, true},
      {"another code", 404, R"({"code": 409, "message": "conflict"})", "[409] conflict", false, true},
      {"code beyond 32 bits", 500, R"({"code": 99999999999, "message": "big"})", "[99999999999] big", false,
       true},
      {"not JSON", 500, "oops", "[500] oops", false, false},
      {"no code", 400, R"({"message": "bad"})", R"([400] {"message": "bad"})", false, false},
      {"empty body", 503, "", "[503] ", false, false},
  };
  for (const Case& c : cases) {
    RecordingTransport server{/*strict=*/true};
    server.On("GET", "/api/v1/e1", reply(c.status, c.body));
    FakeContext context;
    auto repo = repositoryFor(server, context);
    auto entry = repo->Get("e1", false);
    ASSERT_FALSE(entry) << c.name;
    EXPECT_EQ(entry.error()->Error(), c.text) << c.name;
    auto nf = sdk::common::As<ResourceNotFoundError>(entry.error());
    EXPECT_EQ(nf != nullptr, c.notFound) << c.name;
    // The missing-resource error holds the catalog error inside it, so code and message stay
    // available to the caller.
    if (nf) {
      EXPECT_EQ(nf->Err->ErrorCode, 404);
      EXPECT_EQ(nf->Err->ErrorMessage, "not found");
    }
    EXPECT_EQ(sdk::common::As<APIError>(entry.error()) != nullptr, c.apiError && !c.notFound) << c.name;
  }
}

TEST(ResourceCatalogRepository, RefreshesAnExpiredTokenOnce) {
  {
    RecordingTransport server;  // not strict: the follow-up Get only shows its token
    // The 401 triggers the refresh and the 204 answers the retry; its empty body is a success for
    // a reload.
    server.OnSequence("POST", "/reload",
                      {reply(401, R"({"code": 401, "message": "expired"})"), reply(204, "")});
    FakeContext context;
    context.refresh_iam = support::TokenSequence({"Bearer fresh"});
    auto repo = repositoryFor(server, context);
    EXPECT_EQ(repo->ReloadFromCF({"n", "e1"}, false), nullptr);
    // Later requests of the same client keep the new token.
    // Only the token this request carries matters here, not its answer.
    std::ignore = repo->Get("e1", false);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer iam-token");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer fresh");
    // The retry has to send the whole body again, not an empty or partly read one.
    EXPECT_EQ(requests[1].Body, requests[0].Body);
    EXPECT_EQ(requests[2].Header("Authorization"), "Bearer fresh");
    EXPECT_EQ(context.iam_refreshes, 1);
  }
  {
    // A second 401 is mapped like any other error answer; no second refresh.
    RecordingTransport server{/*strict=*/true};
    // Gives the same answer every time, so the retry is refused as well.
    server.On("GET", "/api/v1/e1", reply(401, R"({"code": 401, "message": "still expired"})"));
    FakeContext context;
    // A second token is ready on purpose: the count of 1 below shows that it was never asked for.
    context.refresh_iam = support::TokenSequence({"Bearer fresh", "Bearer fresher"});
    auto repo = repositoryFor(server, context);
    auto entry = repo->Get("e1", false);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error()->Error(), "[401] still expired");
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(context.iam_refreshes, 1);
  }
  {
    RecordingTransport server{/*strict=*/true};
    server.On("GET", "/api/v1/e1", reply(401, "expired"));
    // This context gets no refresh function from the test, and the refresh fails; the answer's own
    // text "expired" is then replaced by the login message.
    FakeContext context;
    auto repo = repositoryFor(server, context);
    auto entry = repo->Get("e1", false);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error()->Error(), "Login expired. Use 'sk login' to relogin and try again.\n");
    EXPECT_EQ(server.Requests().size(), 1u);
  }
  {
    // A failed refresh is kept: a later 401 of the same catalog client does
    // not ask the token service again.
    RecordingTransport server{/*strict=*/true};
    server.On("GET", "/api/v1/e1", reply(401, "expired"));
    FakeContext context;
    auto repo = repositoryFor(server, context);
    // The first failure is needed only for what it leaves behind in the client.
    ASSERT_FALSE(repo->Get("e1", false));
    auto again = repo->Get("e1", false);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error()->Error(), "Login expired. Use 'sk login' to relogin and try again.\n");
    // Both calls still send their request; what the second one skips is the refresh, so the count
    // stays at 1.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(context.iam_refreshes, 1);
  }
}

// Sets (or, for null, clears) RESOURCE_CATALOG_ENDPOINT for one scope.
support::ScopedEnv::Value endpointVariable(const char* value) {
  // Null becomes an empty optional and "" remains a value, so the cases can tell an unset variable
  // from an empty one.
  return value ? support::ScopedEnv::Value(value) : std::nullopt;
}

TEST(ResourceCatalogClient, URLCleansOnlyThePath) {
  FakeContext context;
  struct Case {
    std::string endpoint, path, want;
  };
  // Traced for the first case: the double slash and the "." go, "y/.." cancels out and the last
  // slash is dropped, leaving /api/v1/x/z. The endpoint itself is not cleaned, so its final slash
  // remains and gives //reload. Without an endpoint the path is returned as it came.
  const Case cases[] = {
      {"https://rc.example.test", "api/v1//x/./y/../z/", "https://rc.example.test/api/v1/x/z"},
      {"https://rc.example.test/", "/reload", "https://rc.example.test//reload"},
      {"https://rc.example.test", "", "https://rc.example.test/"},
      {"https://rc.example.test", "/reload?account=global", "https://rc.example.test/reload?account=global"},
      {"", "a//b", "a//b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client::NewResourceCatalogClient(c.endpoint, context).URL(c.path), c.want)
        << c.endpoint << " " << c.path;
  }
}

TEST(ResourceCatalogClient, TheVariableGivesTheAddressesOfARun) {
  struct Case {
    const char* env;
    std::string want;
  };
  const Case cases[] = {
      {"https://override.example.test", "https://override.example.test/api/v1"},
      {nullptr, "https://resource-catalog.rc.example.test/api/v1"},
      // Set but empty counts as unset, as in the endpoint rule.
      {"", "https://resource-catalog.rc.example.test/api/v1"},
  };
  for (const Case& c : cases) {
    // Has to be set before the address is chosen further down, because the variable is read at
    // that point.
    support::ScopedEnv env("RESOURCE_CATALOG_ENDPOINT", endpointVariable(c.env));
    FakeContext context;
    // A cloud name without a fixed catalog address, so that with no variable the address is
    // derived from the API endpoint: "api" is replaced by "resource-catalog" and rc.example.test
    // stays.
    context.cloud_name = "yq";
    context.api_endpoint = "https://api.rc.example.test";
    // Runs the endpoint rule and the client's address building together, as the choice of endpoint
    // shows only in the finished address.
    EXPECT_EQ(client::NewResourceCatalogClient(ResourceCatalogEndpoint(context), context).URL("/api/v1"),
              c.want)
        << (c.env ? c.env : "unset");
  }
}

}  // namespace
}  // namespace plugin::api
