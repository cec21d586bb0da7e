/*
 * Runs the API client against a scripted in-process transport and checks what is sent, which error
 * comes back and how often the token is refreshed. The base fixture owns the transport, the login
 * context and a list of error answers; its clients share the first two, and their error handler
 * appends to the third. That list shows whether an error came through the handler or from the
 * client itself. The paging fixture adds a walk that collects numbers page by page, and the TLS
 * fixture adds a real HTTPS server. Replies have to be scripted before the call that uses them.
 */
#include "plugin/api/client/client.h"

#include "plugin/api/service_clients.h"

#include "plugin/errors/composed_error.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/rest/client.h"
#include "support/fake_context.h"
#include "support/fake_server.h"
#include "support/recording_transport.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plugin::api {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace rest = sdk::common::rest;
using client::AnswerError;
using client::AnswerStatus;
using client::BeforeHandler;
using client::Client;
using client::ClientResult;
using client::ErrorResponse;

// The handler that NewTestClient installs keeps a pointer to this fixture, so a client made by it
// has to stay within the test body.
class ClientTest : public ::testing::Test {
 protected:
  // By default a refresh succeeds with a token that differs from the old one, so the Authorization
  // header tells which token a request carried. A test that needs a failing refresh replaces this
  // function before its call.
  ClientTest() {
    context.refresh_uaa = [] { return sdk::common::Result<std::string>("bearer new-token"); };
  }

  // A client of the in-process service whose error handler records its
  // calls and gives a ServerError.
  Client NewTestClient(BeforeHandler before = nullptr) {
    // The handler copies each answer into handled before it builds the error, so a test can check
    // both what the client passed in and what it did with the returned error.
    return NewClient(
        server.URL(),
        [this](const ErrorResponse& r) {
          handled.push_back(r);
          return errors::NewServerError(r.StatusCode, r.ResponseText);
        },
        context, NewClientSetup(context, server.Share()), std::move(before));
  }

  // Declared first and so destroyed last: the environment is put back only after the context and
  // the transport are gone.
  support::ScopedEnv env;
  support::RecordingTransport server{/*strict=*/true};
  support::LoggedInContext context;
  // Stays empty as long as errors come from the client or the hook; a test that makes several
  // failing calls sees the entries add up.
  std::vector<ErrorResponse> handled;
};

TEST_F(ClientTest, RetriesOnceWithTheRefreshedTokenWithoutRerunningTheHook) {
  // The first request gets the 401 and the retry gets the 200. The extra call at the end of the
  // test also has to succeed, although the sequence names no third reply.
  server.OnSequence("GET", "/v2/things", {support::Reply(401), support::Reply(200, R"({"name":"x"})")});
  int hooks = 0;
  Client client = NewTestClient([&hooks](rest::Request& request) {
    ++hooks;
    // The hook changes the request itself. If it ran again for the retry, the counter would be 2
    // and the query could hold the marker twice, so both are checked below.
    request.Query("marker", "1");
    return sdk::common::Error();
  });

  nlohmann::json result;
  ClientResult r = client.Get("/v2/things", result);

  ASSERT_EQ(ErrorOf(r), nullptr) << ErrorOf(r)->Error();
  EXPECT_EQ(r->StatusCode, 200);
  EXPECT_EQ(result["name"], "x");
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(context.uaa_refreshes, 1);
  // The first 401 is used up by the refresh and never reaches the handler.
  EXPECT_TRUE(handled.empty());
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Authorization"), "bearer old-token");
  EXPECT_EQ(requests[1].Header("Authorization"), "bearer new-token");
  EXPECT_EQ(requests[1].Query, "marker=1");

  // Later calls of the same client keep the new token.
  server.ClearRequests();
  EXPECT_TRUE(client.Get("/v2/things"));
  EXPECT_EQ(server.LastRequest().Header("Authorization"), "bearer new-token");
}

TEST_F(ClientTest, FailedRefreshGivesLoginExpiredWithoutTheErrorHandler) {
  server.On("GET", "/v2/things", support::Reply(401, "expired"));
  // Replaces the fixture's working refresh; the text "no" must not show up in the error the caller
  // gets.
  context.refresh_uaa = [] {
    return sdk::common::Result<std::string>(sdk::common::Fail(sdk::common::NewError("no")));
  };

  ClientResult r = NewTestClient().Get("/v2/things");

  ASSERT_NE(ErrorOf(r), nullptr);
  EXPECT_EQ(ErrorOf(r)->Error(), "Login expired. Use 'sk login' to relogin and try again.\n");
  // The error is the client's own login message, yet the status of the answer that caused it is
  // still there for the caller.
  EXPECT_EQ(AnswerStatus(r), 401);
  EXPECT_TRUE(handled.empty());
  // Without a new token there is nothing to retry with, so the single request stays the only one.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ClientTest, SecondUnauthorizedAnswerGoesToTheErrorHandler) {
  // This reply is given to every request, so the refreshed token is refused as well and the retry
  // ends in a second 401.
  server.On("GET", "/v2/things", support::Reply(401, "still no"));

  ClientResult r = NewTestClient().Get("/v2/things");

  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(context.uaa_refreshes, 1);
  // Two 401 answers but one handler call: the first leads to the refresh, and only the second
  // counts as the result.
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].StatusCode, 401);
  EXPECT_EQ(handled[0].ResponseText, "still no");
  auto server_error = sdk::common::As<errors::ServerError>(ErrorOf(r));
  ASSERT_NE(server_error, nullptr);
  EXPECT_EQ(server_error->StatusCode, 401);
  EXPECT_EQ(AnswerStatus(r), 401);
}

TEST_F(ClientTest, OutcomesWithoutRetry) {
  server.On("GET", "/missing", support::Reply(404, R"({"error":"gone"})"));
  server.On("GET", "/empty", support::Reply(200, ""));
  Client client = NewTestClient();

  // An error answer keeps its status for the caller and goes through the handler.
  ClientResult missing = client.Get("/missing");
  EXPECT_EQ(AnswerStatus(missing), 404);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].ResponseText, R"({"error":"gone"})");
  ASSERT_NE(sdk::common::As<errors::ServerError>(ErrorOf(missing)), nullptr);

  // An empty success body is an error only when a result is expected, and
  // never goes through the handler.
  nlohmann::json result;
  // The same empty 200 body is read twice: with a result to fill it is an error, compared with the
  // error value itself rather than its text, and without one it is a success.
  EXPECT_EQ(ErrorOf(client.Get("/empty", result)), rest::ErrEmptyResponseBody);
  EXPECT_EQ(ErrorOf(client.Get("/empty")), nullptr);
  // The one entry is still the 404 from above; the empty body added none.
  EXPECT_EQ(handled.size(), 1u);
  EXPECT_EQ(context.uaa_refreshes, 0);

  // A failing hook sends nothing.
  server.ClearRequests();
  // The very same error object has to come back from the call, neither wrapped nor replaced.
  sdk::common::Error stop = sdk::common::NewError("stop");
  ClientResult hooked = NewTestClient([stop](rest::Request&) { return stop; }).Get("/empty");
  EXPECT_EQ(ErrorOf(hooked), stop);
  // Status 0 stands for "no answer was received", which lets a caller tell this from an error
  // answer.
  EXPECT_EQ(AnswerStatus(hooked), 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ClientTest, TheHandlersErrorKeepsItsTextAndKindBesideTheStatus) {
  server.On("GET", "/gone", support::Reply(404, "raw"));
  server.On("GET", "/down", support::Reply(500, "down"));
  // Holds terminal colour codes, so a step that strips, escapes or composes the text a second time
  // would break the equality checks below.
  const std::string composed = "\x1b[33mthing\x1b[0m not found";
  // The explicit return type is what lets one branch return an error and the other a null pointer.
  auto handler = [&composed](const ErrorResponse& r) -> sdk::common::Error {
    if (r.StatusCode == 404) return errors::NewComposedModelNotFoundError(composed);
    return nullptr;  // a handler that maps nothing
  };
  Client client = NewClient(server.URL(), handler, context, NewClientSetup(context, server.Share()));

  ClientResult gone = client.Get("/gone");
  ASSERT_FALSE(gone);
  EXPECT_EQ(AnswerStatus(gone), 404);
  EXPECT_EQ(gone.error()->Error(), composed);
  // The status is added beside the handler's error without hiding its kind: a lookup by type still
  // finds it.
  EXPECT_NE(sdk::common::As<errors::ModelNotFoundError>(gone.error()), nullptr);
  EXPECT_EQ(errors::ShownText(gone.error()), composed);  // still shown as composed

  // Without a mapped error the answer's own error stands, never a success.
  ClientResult down = client.Get("/down");
  ASSERT_FALSE(down);
  EXPECT_EQ(AnswerStatus(down), 500);
  EXPECT_EQ(down.error()->Error(), "Error response from server. Status code: 500; message: down");
}

TEST_F(ClientTest, TransportFailureIsReturnedUnchangedWithAnEmptyAnswer) {
  std::string closed;
  {
    // The server takes an address and gives it up at the end of this scope, so nothing listens
    // there when the client calls.
    support::FakeServer gone{support::FakeServer::StrictOptions()};
    closed = gone.URL();
  }
  // No client setup is passed here, unlike in NewTestClient, so the call does not go to the
  // recording transport but tries a real connection.
  Client client = NewClient(
      closed,
      [this](const ErrorResponse& r) {
        handled.push_back(r);
        return sdk::common::NewError("handled");
      },
      context);
  ClientResult r = client.Get("/x");
  ASSERT_NE(ErrorOf(r), nullptr);
  // The handler would have turned any error into "handled"; a different text together with an
  // empty list shows that it was bypassed.
  EXPECT_NE(ErrorOf(r)->Error(), "handled");
  EXPECT_EQ(AnswerStatus(r), 0);
  EXPECT_TRUE(handled.empty());
}

TEST_F(ClientTest, MethodsSendTheirBodyAsJSON) {
  Client client = NewTestClient();
  // The JSON library keeps object keys sorted, so "n" is written before "name" although it is
  // added second; the expected bodies rely on that.
  nlohmann::json body = {{"name", "b1"}, {"n", 2}};
  struct Case {
    std::string method;
    // The call is stored and run later because the loop first has to script the reply for its
    // method.
    std::function<ClientResult()> call;
    std::string body;
  };
  const Case cases[] = {
      {"PUT", [&] { return client.Put("/v2/b/1", body); }, R"({"n":2,"name":"b1"})"},
      {"PATCH", [&] { return client.Patch("/v2/b/1", body); }, R"({"n":2,"name":"b1"})"},
      {"POST", [&] { return client.Post("/v2/b/1", body); }, R"({"n":2,"name":"b1"})"},
      {"DELETE", [&] { return client.Delete("/v2/b/1"); }, ""},
  };
  for (const Case& c : cases) {
    server.On(c.method, "/v2/b/1", support::Reply(200, "{}"));
    ClientResult r = c.call();
    EXPECT_EQ(ErrorOf(r), nullptr) << c.method;
    support::RecordedRequest sent = server.LastRequest();
    EXPECT_EQ(sent.Method, c.method);
    EXPECT_EQ(sent.Path, "/v2/b/1");
    EXPECT_EQ(sent.Body, c.body) << c.method;
    // Checked for DELETE too, which sends the header although its body is empty.
    EXPECT_EQ(sent.Header("Content-Type"), "application/json") << c.method;
  }
}

TEST_F(ClientTest, URLJoinsTheCleanedPathToTheEndpoint) {
  // A null handler is enough here because no request is sent. An empty path still gives a final
  // slash, doubled and trailing slashes are removed otherwise, and the query is left as it is.
  // With an empty endpoint the path comes back untouched, "a//b/" included.
  Client client = NewClient("https://console.example.test/rest", nullptr, context);
  EXPECT_EQ(client.URL(""), "https://console.example.test/rest/");
  EXPECT_EQ(client.URL("a//b/"), "https://console.example.test/rest/a/b");
  EXPECT_EQ(client.URL("/v2/x?page=2"), "https://console.example.test/rest/v2/x?page=2");
  EXPECT_EQ(NewClient("", nullptr, context).URL("https://h/a//b/"), "https://h/a//b/");
}

TEST_F(ClientTest, DefaultHeaders) {
  struct Case {
    std::string host_locale;
    std::optional<std::string> lang;
    std::vector<std::string> want;
  };
  // The host locale comes first, then the one from LANG, then en-us and en; each gives its full
  // form and its bare language. In the first case LANG already yields en-us and en, so the
  // defaults are not repeated. "C" names no language and adds nothing.
  const Case cases[] = {
      {"zh_Hans", "en_US.UTF-8", {"zh-hans", "zh", "en-us", "en"}},
      {"", std::nullopt, {"en-us", "en"}},
      {"fr_FR", "C", {"fr-fr", "fr", "en-us", "en"}},
  };
  server.On("GET", "/x", support::Reply(200, "{}"));
  for (const Case& c : cases) {
    support::ScopedEnv locale_env;
    // LC_ALL and LC_MESSAGES go before LANG by the usual locale rules, so a value from the
    // developer's shell would hide the one under test.
    locale_env.Set("LC_ALL", std::nullopt).Set("LC_MESSAGES", std::nullopt).Set("LANG", c.lang);
    context.locale = c.host_locale;
    EXPECT_TRUE(NewTestClient().Get("/x")) << c.host_locale;
    support::RecordedRequest sent = server.LastRequest();
    EXPECT_EQ(sent.HeaderValues("Accept-Language"), c.want) << c.host_locale;
    EXPECT_EQ(sent.Header("User-Agent"), "offerkeep CLI plugin v 0.2.8 /linux");
    EXPECT_EQ(sent.Header("Authorization"), "bearer old-token");
    EXPECT_EQ(sent.Header("Accept"), "application/json");
  }
}

class PagingTest : public ClientTest {
 protected:
  // Keeps the numbers next to the result, so a test can see what was handed out before a walk
  // failed.
  struct Walk {
    ClientResult result;
    std::vector<int> seen;
  };

  // Walks /v2/list with a fresh client. A null keep_going becomes an empty function object, which
  // must not be called, so the callback tests it first and then goes on by default.
  Walk WalkNumbers(std::function<bool(int)> keep_going = nullptr) {
    Walk walk;
    Client client = NewTestClient();
    walk.result = client.GetPaginated<int>(
        "/v2/list",
        [](const nlohmann::json& v, int& out) -> sdk::common::Error {
          if (!v.is_number_integer()) return sdk::common::NewError("not a number: " + v.dump());
          out = v.get<int>();
          return nullptr;
        },
        [&](const int& n) {
          // Recorded before the question is asked, so the element at which a walk stops is part of
          // seen.
          walk.seen.push_back(n);
          return keep_going ? keep_going(n) : true;
        });
    return walk;
  }
};

TEST_F(PagingTest, FollowsNextURLAcrossPages) {
  // Both pages share one path and differ only in the query. The walk goes from the empty query to
  // page=2 and ends there because next_url is empty.
  server.On("GET", "/v2/list", [](const support::RecordedRequest& r) {
    if (r.Query == "page=2") return support::Reply(200, R"({"resources":[3],"next_url":""})");
    return support::Reply(200, R"({"total":3,"resources":[1,2],"next_url":"/v2/list?page=2"})");
  });
  Walk walk = WalkNumbers();
  ASSERT_EQ(ErrorOf(walk.result), nullptr) << ErrorOf(walk.result)->Error();
  EXPECT_THAT(walk.seen, ElementsAre(1, 2, 3));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(PagingTest, EmptyAndNullPagesSucceedWithoutCallbacks) {
  // The second body has a null list and no next_url at all; both count as an ordinary last page.
  for (std::string body : {R"({"resources":[],"next_url":""})", R"({"resources":null})"}) {
    server.ClearRequests();
    server.On("GET", "/v2/list", support::Reply(200, body));
    Walk walk = WalkNumbers();
    EXPECT_EQ(ErrorOf(walk.result), nullptr) << body;
    EXPECT_TRUE(walk.seen.empty()) << body;
    EXPECT_EQ(server.Requests().size(), 1u) << body;
  }
}

TEST_F(PagingTest, CallbackReturningFalseStopsAtOnce) {
  // Stopping after the 1 skips both the 2 on the same page and the page that next_url names, and
  // it counts as success.
  server.On("GET", "/v2/list", support::Reply(200, R"({"resources":[1,2],"next_url":"/v2/list?page=2"})"));
  Walk walk = WalkNumbers([](int) { return false; });
  EXPECT_EQ(ErrorOf(walk.result), nullptr);
  EXPECT_THAT(walk.seen, ElementsAre(1));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(PagingTest, BadPages) {
  struct Case {
    std::string body;
    std::string error_prefix;
  };
  // A missing list is an error, whereas the null list of the test above is not. In the second case
  // the 1 is valid, yet it is not handed out, since the page is decoded as a whole before the
  // first callback.
  const Case cases[] = {
      {R"({"next_url":""})", "Error parsing JSON: "},
      {R"({"resources":[1,"two",3]})", "Error parsing JSON: not a number: \"two\""},
      {"", "empty response body"},
  };
  for (const Case& c : cases) {
    // Scripting the same address again replaces the earlier reply, which the loop depends on.
    server.On("GET", "/v2/list", support::Reply(200, c.body));
    Walk walk = WalkNumbers();
    ASSERT_NE(ErrorOf(walk.result), nullptr) << c.body;
    EXPECT_THAT(ErrorOf(walk.result)->Error(), StartsWith(c.error_prefix)) << c.body;
    EXPECT_TRUE(walk.seen.empty()) << c.body;  // nothing is handed out from a page that does not decode
  }
}

// One answer decodes to at most kMaxRecords elements; the bound is per
// answer, so a walk of full pages goes on.
TEST_F(PagingTest, APageOfMoreRecordsThanTheBoundIsRefusedAsItIs) {
  // Writes count sevens with a comma before each but the first, so a count of 3 gives 7,7,7.
  auto page = [](size_t count, const std::string& next) {
    std::string body = R"({"next_url":")" + next + R"(","resources":[)";
    for (size_t i = 0; i < count; ++i) body += i ? ",7" : "7";
    return body + "]}";
  };
  const size_t most = sdk::common::json::kMaxRecords;
  // Two pages with exactly the permitted number of records: together they hold twice the bound,
  // which is fine because the count starts anew with each answer.
  server.On("GET", "/v2/list", [&](const support::RecordedRequest& r) {
    return support::Reply(200, page(most, r.Query == "page=2" ? "" : "/v2/list?page=2"));
  });
  Walk full = WalkNumbers();
  ASSERT_EQ(ErrorOf(full.result), nullptr) << ErrorOf(full.result)->Error();
  EXPECT_EQ(full.seen.size(), 2 * most);

  // One record more in a single answer is refused, and none of its records reaches the callback.
  server.On("GET", "/v2/list", support::Reply(200, page(most + 1, "")));
  Walk over = WalkNumbers();
  ASSERT_NE(ErrorOf(over.result), nullptr);
  EXPECT_EQ(ErrorOf(over.result)->Error(),
            "the answer decodes to more than 100000 records, the most one answer may decode to; giving up");
  EXPECT_TRUE(over.seen.empty());
}

TEST_F(PagingTest, NextURLLeadingBackToAPageReadEndsTheWalk) {
  struct Case {
    std::string first_next, second_next;
    size_t requests;
  };
  // In the third case /v2/list leads to page=2, which names /v2/list again: two requests, then the
  // error. The second case shows that addresses are compared after cleaning, as /v2//list/./
  // becomes /v2/list.
  const Case cases[] = {
      {"/v2/list", "", 1},                 // the page names itself
      {"/v2//list/./", "", 1},             // the same address once cleaned
      {"/v2/list?page=2", "/v2/list", 2},  // two pages naming each other
      {"/v2/list?page=2", "/v2/list?page=2", 2},
  };
  for (const Case& c : cases) {
    server.ClearRequests();
    server.On("GET", "/v2/list", [&c](const support::RecordedRequest& r) {
      const std::string& next = r.Query == "page=2" ? c.second_next : c.first_next;
      return support::Reply(200, R"({"resources":[1],"next_url":")" + next + R"("})");
    });
    Walk walk = WalkNumbers();
    ASSERT_NE(ErrorOf(walk.result), nullptr) << c.first_next;
    EXPECT_THAT(ErrorOf(walk.result)->Error(), HasSubstr("was read before in this walk")) << c.first_next;
    EXPECT_EQ(AnswerStatus(walk.result), 0) << c.first_next;  // not an answer's error
    EXPECT_EQ(server.Requests().size(), c.requests) << c.first_next;
    // Each page holds one number and hands it out before its next address is checked, so the
    // numbers seen equal the requests sent.
    EXPECT_EQ(walk.seen.size(), c.requests) << c.first_next;
  }
}

TEST_F(PagingTest, ErrorAnswerOnALaterPageEndsTheWalk) {
  server.On("GET", "/v2/list", [](const support::RecordedRequest& r) {
    if (r.Query == "page=2") return support::Reply(500, "down");
    return support::Reply(200, R"({"resources":[1],"next_url":"/v2/list?page=2"})");
  });
  Walk walk = WalkNumbers();
  // What the first page delivered stays delivered; the failure is reported only through the
  // result.
  EXPECT_THAT(walk.seen, ElementsAre(1));
  EXPECT_EQ(AnswerStatus(walk.result), 500);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].ResponseText, "down");
}

// Uses a real server because certificate checks happen in the network layer, which the recording
// transport replaces.
class TLSTest : public ClientTest {
 protected:
  support::FakeServer https{HTTPSOptions()};

  // Static, so it can run while the members are still being built: the server above it takes its
  // options from this call.
  static support::FakeServer::Options HTTPSOptions() {
    support::FakeServer::Options options;
    options.HTTPS = true;
    return options;
  }

  // Builds a new client for each call, so a setting changed between two calls is seen by the
  // second.
  sdk::common::Error Call() {
    https.On("GET", "/x", support::Reply(200, "{}"));
    return ErrorOf(NewClient(https.URL(), nullptr, context).Get("/x"));
  }
};

TEST_F(TLSTest, VerificationIsSkippedOnlyWhenAskedFor) {
  // These two variables can name extra trusted certificates; with them cleared, the failure below
  // does not depend on the machine's environment.
  env.Set("SSL_CERT_FILE", std::nullopt).Set("SSL_CERT_DIR", std::nullopt);
  EXPECT_NE(Call(), nullptr);

  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiSkipSSLValidation", true), nullptr);
  EXPECT_EQ(Call(), nullptr);

  // Switched off again so that the last call can succeed only because of the context's own flag.
  ASSERT_EQ(context.PluginConfig().Set("ConsoleApiSkipSSLValidation", false), nullptr);
  context.ssl_disabled = true;
  EXPECT_EQ(Call(), nullptr);
}

}  // namespace
}  // namespace plugin::api
