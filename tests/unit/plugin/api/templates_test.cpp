/*
 * These tests cover registering, deregistering and listing templates through a repository whose
 * console client talks to an in-process recording transport. Each one scripts a route, makes the
 * call, and compares the outcome with the exact request line that was sent. Together they pin how
 * template IDs are escaped in the path, which answers count as success, and how server and parsing
 * failures reach the caller.
 */
#include "plugin/api/templates.h"

#include "plugin/api/service_clients.h"
#include "plugin/errors/model_not_found_error.h"
#include "plugin/errors/server_error.h"
#include "support/fake_context.h"
#include "support/recording_transport.h"
#include "support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plugin::api {
namespace {

using support::RecordedRequest;
using support::Reply;

class TemplatesTest : public ::testing::Test {
 protected:
  TemplatesTest() {
    env.Set("CONSOLE_API_ENDPOINT", server.URL());
    // Appears as env_id=us-south in each request line expected below.
    context.region.ID = "us-south";
  }

  // The repository over a console client of the in-process service.
  std::unique_ptr<Templates> repository() {
    return newTemplates(ServiceClients(context, server.Share()).Console());
  }

  support::ScopedEnv env;
  support::RecordingTransport server;
  support::LoggedInContext context;
};

// Target() holds the path and query in escaped form, so escaping faults show here even though the
// routes are registered with plain text.
std::string requestLine(const RecordedRequest& r) { return r.Method + " " + r.Target(); }

TEST_F(TemplatesTest, RegisterPutsTheMetadataAddress) {
  // A 201 with a body that is not JSON still succeeds, because the status alone decides.
  server.On("PUT", "/rest/templates/my tpl", Reply(201, "not read"));
  EXPECT_EQ(repository()->Register("my tpl", "https://example.test/meta.json?a=1&b=2"), nullptr);
  RecordedRequest sent = server.LastRequest();
  EXPECT_EQ(requestLine(sent), "PUT /rest/templates/my%20tpl?env_id=us-south");
  // The JSON writer escapes '&' as the host's does.
  EXPECT_EQ(sent.Body, R"({"templateMetadataUrl":"https://example.test/meta.json?a=1\u0026b=2"})");

  // This replaces the first answer for the route; a refusal must come back with the server's
  // status and message.
  server.On("PUT", "/rest/templates/my tpl", Reply(409, R"({"statusCode": 409, "message": "taken"})"));
  EXPECT_EQ(sdk::common::ErrorText(repository()->Register("my tpl", "u")),
            "Error response from server.\nStatus code: 409\nDescription: taken.");
}

TEST_F(TemplatesTest, DeregisterMapsA404ToNotFound) {
  struct Case {
    support::ScriptedResponse answer;
    std::string want;  // empty: success
    bool notFound;
  };
  // The 404 has an empty body and still becomes a not-found error, so that mapping rests on the
  // status and not on a parsed message. Other failures, such as the 500, keep the server's
  // description.
  const Case cases[] = {
      {Reply(200, "ignored"), "", false},
      {Reply(404, ""), "Template 'my tpl' not found", true},
      {Reply(500, R"({"statusCode": 500, "message": "boom"})"),
       "Error response from server.\nStatus code: 500\nDescription: boom.", false},
  };
  for (const Case& c : cases) {
    server.On("DELETE", "/rest/templates/my tpl", c.answer);
    sdk::common::Error err = repository()->Deregister("my tpl");
    EXPECT_EQ(sdk::common::ErrorText(err), c.want) << c.answer.Status;
    EXPECT_EQ(sdk::common::As<errors::ModelNotFoundError>(err) != nullptr, c.notFound) << c.answer.Status;
    EXPECT_EQ(requestLine(server.LastRequest()), "DELETE /rest/templates/my%20tpl?env_id=us-south");
  }
}

// A dot-segment ID must not turn the delete of one template into a delete
// of the collection.
TEST_F(TemplatesTest, DeregisterOfADotIDStaysOnThatID) {
  // Ordinary segment escaping leaves a dot as it is, so an ID of dots alone needs the extra step
  // to %2E%2E. Sent as "..", it could be resolved as a parent path.
  server.On("DELETE", "/rest/templates/..", Reply(200, ""));
  EXPECT_EQ(repository()->Deregister(".."), nullptr);
  EXPECT_EQ(requestLine(server.LastRequest()), "DELETE /rest/templates/%2E%2E?env_id=us-south");
}

TEST_F(TemplatesTest, Registries) {
  struct Case {
    support::ScriptedResponse answer;
    std::vector<models::TemplateRegistry> want;
    std::string error;  // prefix; empty: success
  };
  // Results are expected sorted by name, not in JSON order: zeta, alpha, mid comes back as alpha,
  // mid, zeta. An empty address is kept as an entry. A JSON null means no registries, but an empty
  // body is an error, and a value of the wrong type is reported with its key.
  const Case cases[] = {
      {Reply(200, R"({"zeta": "https://z/meta.json", "alpha": "https://a/meta.json", "mid": ""})"),
       {{"alpha", "https://a/meta.json"}, {"mid", ""}, {"zeta", "https://z/meta.json"}},
       ""},
      {Reply(200, "{}"), {}, ""},
      {Reply(200, "null"), {}, ""},
      {Reply(200, ""), {}, "empty response body"},
      {Reply(200, R"(["a"])"), {}, "template registry: expected an object, got array"},
      {Reply(200, R"({"a": 1})"), {}, "template registry: a: expected a string, got number"},
      {Reply(502, R"({"statusCode": 502, "message": "bad gateway"})"),
       {},
       "Error response from server.\nStatus code: 502\nDescription: bad gateway."},
  };
  for (const Case& c : cases) {
    server.On("GET", "/rest/templates/registry", c.answer);
    auto got = repository()->Registries();
    // Checked before the branch on the error, so the request must be right for failing answers
    // too.
    EXPECT_EQ(requestLine(server.LastRequest()), "GET /rest/templates/registry?env_id=us-south");
    if (!c.error.empty()) {
      ASSERT_FALSE(got) << c.answer.Body;
      EXPECT_THAT(got.error()->Error(), ::testing::StartsWith(c.error)) << c.answer.Body;
      continue;
    }
    // The streamed text is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(got) << c.answer.Body << ": " << got.error()->Error();
    EXPECT_EQ(*got, c.want) << c.answer.Body;
  }
}

}  // namespace
}  // namespace plugin::api
