/*
 * Checks the IAM and UAA token clients against a scripted local server, from both sides: the exact
 * request each operation sends, and the token or error each answer becomes. Form bodies are
 * compared as whole strings, which works because the fields are sorted by name and encoded the
 * same way each time. Tables of cases pair a call with its body, or an answer with its expected
 * result, and a loop sets the answer, makes the call and compares. The IAM client is given its
 * full URL, while the UAA client takes its endpoint from a repository that the fixture fills
 * first.
 */
#include "sdk/skyloft/authentication/iam.h"
#include "sdk/skyloft/authentication/uaa.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace sdk::skyloft::authentication {
namespace {

using support::FakeServer;
using support::Reply;

// The part shared by the IAM forms, already encoded: %2C is a comma. It is one unbroken run in
// sorted order, so fields up to "refresh_token" go before it and "username" goes after it. The
// empty client secret is still sent.
const char* kIAMCommon = "response_type=cloud_iam%2Cuaa&uaa_client_id=cf&uaa_client_secret=";

TEST(Token, TextForm) {
  EXPECT_EQ((Token{"abc", "r", "bearer"}).String(), "bearer abc");
  // Without a type there is no leading space either.
  EXPECT_EQ((Token{"abc", "r", ""}).String(), "abc");
  EXPECT_EQ((Token{"", "", ""}).String(), "");
  // Only the ends of the joined text are trimmed. " bearer", a space and " abc " give " bearer
  // abc ", which becomes "bearer  abc" with both inner spaces kept.
  EXPECT_EQ((Token{" abc ", "", " bearer"}).String(), "bearer  abc");
}

TEST(ClientSettings, DefaultsAndEnvironmentOverrides) {
  support::ScopedEnv a("SKYLOFT_UAA_CLIENT_ID", std::nullopt);
  support::ScopedEnv b("SKYLOFT_UAA_CLIENT_SECRET", std::nullopt);
  // Empty counts as not set, so the default "sk" applies below. The secret is overridden on its
  // own, without its ID.
  support::ScopedEnv c("SKYLOFT_IAM_CLIENT_ID", "");
  support::ScopedEnv d("SKYLOFT_IAM_CLIENT_SECRET", "other");
  ClientSettings s = ClientSettingsFromEnvironment();
  EXPECT_EQ(s.UAAClientID, "cf");
  EXPECT_EQ(s.UAAClientSecret, "");
  EXPECT_EQ(s.IAMClientID, "sk");
  EXPECT_EQ(s.IAMClientSecret, "other");
  // A plain ClientSettings holds the defaults and does not look at the environment, where the
  // secret is still "other" at this point.
  EXPECT_EQ(ClientSettings{}.IAMClientSecret, "sk");
}

class IAMClientTest : public testing::Test {
 protected:
  // Uses the default settings and not those of the environment, so that variables on the machine
  // cannot change the expected requests.
  std::unique_ptr<IAMAuthRepository> Client() {
    return NewIAMAuthRepository({server_.URL() + "/identity/token"}, common::rest::Client{},
                                ClientSettings{});
  }
  FakeServer server_{FakeServer::StrictOptions()};
};

TEST_F(IAMClientTest, SendsSortedFormWithBasicAuthorizationAndReadsBothTokens) {
  server_.On(
      "POST", "/identity/token",
      Reply(200, R"({"access_token":"ia","refresh_token":"ir","uaa_token":"ua","uaa_refresh_token":"ur",
                          "token_type":"bearer","expires_in":1200})"));
  common::Result<IAMTokens> got = Client()->RefreshToken("old refresh");
  ASSERT_TRUE(got) << ErrorText(got.error());
  EXPECT_EQ(got->IAM.String(), "bearer ia");
  EXPECT_EQ(got->IAM.RefreshToken, "ir");
  // The answer has a single token_type, which serves for both tokens.
  EXPECT_EQ(got->UAA.String(), "bearer ua");
  EXPECT_EQ(got->UAA.RefreshToken, "ur");

  support::RecordedRequest req = server_.LastRequest();
  EXPECT_EQ(req.Method, "POST");
  EXPECT_EQ(req.Path, "/identity/token");
  EXPECT_EQ(req.Header("Authorization"), "Basic c2s6c2s=");  // sk:sk
  EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.Header("Accept"), "application/json");
  // Form encoding turns the space in "old refresh" into a plus sign.
  EXPECT_EQ(req.Body, "grant_type=refresh_token&refresh_token=old+refresh&" + std::string(kIAMCommon));
}

TEST_F(IAMClientTest, EveryOperationSendsItsOwnFields) {
  // An access token alone is enough for success. The same answer serves all operations, since only
  // the requests are compared here.
  server_.On("POST", "/identity/token", Reply(200, R"({"access_token":"a"})"));
  auto iam = Client();
  struct Case {
    std::function<common::Result<IAMTokens>()> call;
    std::string body;
  } cases[] = {
      {[&] { return iam->AuthenticatePassword("me@x.com", "p&w"); },
       "grant_type=password&password=p%26w&" + std::string(kIAMCommon) + "&username=me%40x.com"},
      {[&] { return iam->AuthenticateAPIKey("k1"); },
       "apikey=k1&grant_type=urn%3Aarkwell%3Aparams%3Aoauth%3Agrant-type%3Aapikey&" +
           std::string(kIAMCommon)},
      {[&] { return iam->AuthenticateSSO("123"); },
       "grant_type=urn%3Aarkwell%3Aparams%3Aoauth%3Agrant-type%3Apasscode&passcode=123&" +
           std::string(kIAMCommon)},
      {[&] { return iam->LinkAccounts("r1", "acc", "inf"); },
       "bss_account=acc&grant_type=refresh_token&inf_account=inf&refresh_token=r1&" +
           std::string(kIAMCommon)},
  };
  for (const Case& c : cases) {
    // Stops at the first failing call, whose request would not be worth comparing.
    ASSERT_TRUE(c.call());
    EXPECT_EQ(server_.LastRequest().Body, c.body);
  }
}

TEST_F(IAMClientTest, MapsErrorAnswers) {
  struct Case {
    int status;
    std::string body;
    // The cases differ in error type and in the members worth checking, so each brings its own
    // check.
    std::function<void(const common::Result<IAMTokens>&)> check;
  } cases[] = {
      {400, R"({"errorCode":"SKNIM0407E","errorMessage":"expired","errorDetails":""})",
       [](const auto& r) {
         // The text comes from errorDetails if that is filled and otherwise from errorMessage.
         // Here the details are empty, which gives "expired"; in the next case they win over it.
         auto e = common::As<InvalidTokenError>(r.error());
         ASSERT_TRUE(e);
         EXPECT_EQ(e->Error(), "Invalid token: expired");
       }},
      {400, R"({"errorCode":"SKNIM0407E","errorMessage":"expired","errorDetails":"refresh token revoked"})",
       [](const auto& r) { EXPECT_EQ(ErrorText(r.error()), "Invalid token: refresh token revoked"); }},
      {500, R"({"errorCode":"SKNIM0500E","errorMessage":"boom"})",
       [](const auto& r) {
         // Any other error code gives the general error, which keeps status, code and message
         // apart for the caller.
         auto e = common::As<ServerError>(r.error());
         ASSERT_TRUE(e);
         EXPECT_EQ(e->StatusCode, 500);
         EXPECT_EQ(e->Error(),
                   "Remote server error. Status code: 500, error code: SKNIM0500E, message: boom");
       }},
      // No error code: still a failure, with the status and the raw body.
      {401, R"({"message":"no code"})",
       [](const auto& r) {
         ASSERT_FALSE(r);
         EXPECT_EQ(ErrorText(r.error()),
                   R"(Remote server error. Status code: 401, error code: , message: {"message":"no code"})");
       }},
      {500, "{}",
       [](const auto& r) {
         ASSERT_FALSE(r);
         auto e = common::As<ServerError>(r.error());
         ASSERT_TRUE(e);
         EXPECT_EQ(e->StatusCode, 500);
         // With no code or message to take from the answer, the description is the body itself.
         EXPECT_EQ(e->Description, "{}");
       }},
      // A success without an access token, or with a token holding a line break.
      {200, R"({"refresh_token":"r2","token_type":"bearer"})",
       [](const auto& r) {
         ASSERT_FALSE(r);
         EXPECT_TRUE(common::As<ServerError>(r.error()));
       }},
      {200, R"({"access_token":"a\r\nX-Evil: 1","refresh_token":"r2","token_type":"bearer"})",
       [](const auto& r) {
         // The parser turns the escapes into a real CR and LF. Put into a header, this token would
         // end the line and add "X-Evil: 1" as a header of its own.
         ASSERT_FALSE(r);
         EXPECT_TRUE(common::As<ServerError>(r.error()));
       }},
      {200, R"({"access_token":"a","refresh_token":"r\n2","token_type":"bearer"})",
       [](const auto& r) {
         // The refresh token is held to the same rule, and a lone LF is enough for refusal. The
         // good access token does not save the answer.
         ASSERT_FALSE(r);
         EXPECT_TRUE(common::As<ServerError>(r.error()));
       }},
      {200, "", [](const auto& r) { EXPECT_EQ(r.error(), common::rest::ErrEmptyResponseBody); }},
      {502, "<html>bad gateway</html>",
       [](const auto& r) {
         // A body that is not JSON is reported by the REST layer with its own error type, so
         // callers that look only for ServerError do not see it.
         auto e = common::As<common::rest::ErrorResponse>(r.error());
         ASSERT_TRUE(e);
         EXPECT_EQ(e->Message, "<html>bad gateway</html>");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server_.On("POST", "/identity/token", Reply(c.status, c.body));
    // An ASSERT inside a check returns from that function only, so the loop goes on to the other
    // cases.
    c.check(Client()->RefreshToken("r"));
  }
}

// The repository lives in a temporary directory and supplies the endpoint, which has to be set
// before a client sends anything.
class UAAClientTest : public testing::Test {
 protected:
  void SetUp() override {
    config_ = configuration::core_config::NewCoreConfigFromPath(dir_.Path("cf.json"), dir_.Path("sk.json"),
                                                                [](const common::Error&) { FAIL(); });
    config_->SetAuthenticationEndpoint(server_.URL() + "/uaa");
  }
  std::unique_ptr<UAARepository> Client() {
    // The client shares config_ with the fixture and, like the IAM one, ignores client settings in
    // the environment.
    return NewUAARepository(config_, common::rest::Client{}, ClientSettings{});
  }
  support::TempDir dir_;
  FakeServer server_{FakeServer::StrictOptions()};
  std::shared_ptr<configuration::core_config::ReadWriter> config_;
};

TEST_F(UAAClientTest, SendsSortedFormWithBasicAuthorization) {
  server_.On("POST", "/uaa/oauth/token",
             Reply(200, R"({"access_token":"at","token_type":"bearer","refresh_token":"rt"})"));
  common::Result<Token> got = Client()->RefreshToken("r0");
  ASSERT_TRUE(got) << ErrorText(got.error());
  EXPECT_EQ(got->String(), "bearer at");
  EXPECT_EQ(got->RefreshToken, "rt");
  support::RecordedRequest req = server_.LastRequest();
  // The secret is empty, but the colon after the ID still belongs to the encoded text.
  EXPECT_EQ(req.Header("Authorization"), "Basic Y2Y6");  // cf:
  EXPECT_EQ(req.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(req.Body, "grant_type=refresh_token&refresh_token=r0&scope=");
}

TEST_F(UAAClientTest, EveryOperationSendsItsOwnFields) {
  server_.On("POST", "/uaa/oauth/token", Reply(200, R"({"access_token":"at"})"));
  auto uaa = Client();
  // An API key is sent as the password of the user "apikey", and a passcode uses the password
  // grant with "passcode" in place of user and password. Connecting to IAM only adds one field,
  // which sorts to the front.
  struct Case {
    std::function<common::Result<Token>()> call;
    std::string body;
  } cases[] = {
      {[&] { return uaa->AuthenticatePassword("u", "p w"); },
       "grant_type=password&password=p+w&scope=&username=u"},
      {[&] { return uaa->AuthenticatePasswordAndConnectIAM("u", "p", "iam t"); },
       "connect_to_iam_token=iam+t&grant_type=password&password=p&scope=&username=u"},
      {[&] { return uaa->AuthenticateSSO("c"); }, "grant_type=password&passcode=c&scope="},
      {[&] { return uaa->AuthenticateSSOAndConnectIAM("c", "t"); },
       "connect_to_iam_token=t&grant_type=password&passcode=c&scope="},
      {[&] { return uaa->AuthenticateAPIKey("k"); }, "grant_type=password&password=k&scope=&username=apikey"},
      {[&] { return uaa->AuthenticateWithIAMToken("t"); }, "grant_type=iam_token&iam_token=t&scope="},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.call());
    EXPECT_EQ(server_.LastRequest().Body, c.body);
  }
}

TEST_F(UAAClientTest, MapsErrorAnswers) {
  server_.On("POST", "/uaa/oauth/token",
             Reply(401, R"({"error":"invalid_token","error_description":"expired"})"));
  common::Result<Token> r = Client()->RefreshToken("r");
  // The code "invalid_token", with an underscore, is an ordinary server error.
  auto server_error = common::As<ServerError>(r.error());
  ASSERT_TRUE(server_error);
  EXPECT_EQ(server_error->Error(),
            "Remote server error. Status code: 401, error code: invalid_token, message: expired");

  server_.On("POST", "/uaa/oauth/token",
             Reply(401, R"({"error":"invalid-token","error_description":"gone"})"));
  r = Client()->RefreshToken("r");
  // With a hyphen, "invalid-token" gives the special error type, whose text carries the
  // description and leaves out the status.
  ASSERT_TRUE(common::As<InvalidTokenError>(r.error()));
  EXPECT_EQ(r.error()->Error(), "Invalid token: gone");
}

TEST_F(UAAClientTest, AnswersWithoutAnErrorCodeNeedASuccessAndASoundToken) {
  // A status of 200 does not settle the matter: an answer without a sound access token is a
  // ServerError that reports status 200. An "error" member that is empty counts as no error code.
  struct Case {
    int status;
    std::string body, description;  // description empty: success
  } cases[] = {
      {500, "{}", "{}"},
      {400, R"({"error":""})", R"({"error":""})"},
      // The body an error shows is masked as a trace masks it (every member
      // whose name holds "token").
      {200, R"({"token_type":"bearer"})", R"({"token_type":"[PRIVATE DATA HIDDEN]"})"},
      {200, R"({"access_token":"","refresh_token":"r-secret","token_type":"bearer"})",
       R"({"access_token":"[PRIVATE DATA HIDDEN]","refresh_token":"[PRIVATE DATA HIDDEN]",)"
       R"("token_type":"[PRIVATE DATA HIDDEN]"})"},
      {401, R"({"error":"","refresh_token":"r-secret"})",
       R"({"error":"","refresh_token":"[PRIVATE DATA HIDDEN]"})"},
      {200, R"({"access_token":"a\nb","token_type":"bearer"})", "the answer holds a token with a line break"},
      {200, R"({"access_token":"a","refresh_token":"r\r","token_type":"bearer"})",
       "the answer holds a token with a line break"},
      {200, R"({"access_token":"a","refresh_token":"r","token_type":"bearer"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server_.On("POST", "/uaa/oauth/token", Reply(c.status, c.body));
    common::Result<Token> r = Client()->RefreshToken("r");
    if (c.description.empty()) {
      ASSERT_TRUE(r);
      // The one good answer shows that the checks do not refuse everything.
      EXPECT_EQ(r->String(), "bearer a");
      continue;
    }
    ASSERT_FALSE(r);
    auto e = common::As<ServerError>(r.error());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->StatusCode, c.status);
    EXPECT_EQ(e->ErrorCode, "");
    // For a token with a line break the description is a fixed sentence, so the body does not
    // appear in it.
    EXPECT_EQ(e->Description, c.description);
  }
  // Disconnecting decodes no token, but a failing status is still a failure.
  server_.On("POST", "/uaa/oauth/token/disconnect", Reply(503, "{}"));
  // Without an error code in the body, the status alone must make this an error.
  EXPECT_TRUE(common::As<ServerError>(Client()->DisconnectIAM("bearer t")));
}

TEST_F(UAAClientTest, DisconnectSendsTheTokenAsIsWithoutBody) {
  server_.On("POST", "/uaa/oauth/token/disconnect", Reply(200, ""));
  // Disconnecting returns just an error, null on success, and accepts an empty body, which a token
  // request would report as an error.
  EXPECT_EQ(Client()->DisconnectIAM("bearer abc"), nullptr);
  support::RecordedRequest req = server_.LastRequest();
  // The caller passes the whole header value, type included. It replaces the Basic authorization
  // that the token requests use.
  EXPECT_EQ(req.Header("Authorization"), "bearer abc");
  EXPECT_EQ(req.Header("Content-Type"), "application/json");
  EXPECT_EQ(req.Body, "");

  server_.On("POST", "/uaa/oauth/token/disconnect",
             Reply(400, R"({"error":"bad","error_description":"no"})"));
  EXPECT_TRUE(common::As<ServerError>(Client()->DisconnectIAM("t")));
}

}  // namespace
}  // namespace sdk::skyloft::authentication
