/*
 * Runs a plug-in context over two configuration files in a temporary directory, with a local
 * server in the part of the token services. Most tests set endpoints and tokens through the
 * repository that the context shares, call a refresh, and then open a second repository on the
 * same paths to see what reached the disk. The refresh tests cover success, refused answers,
 * redirects, the time limit and changes made by another process meanwhile. The later tests check
 * how environment variables override stored settings and that each getter reads its own setting.
 * The last test runs in a child process, because a configuration error there ends the program.
 */
#include "sdk/plugin/create_plugin_context.h"
#include "sdk/plugin/plugin.h"
#include "sdk/skyloft/authentication/token.h"
#include "support/counting_persistor.h"
#include "support/death_test.h"
#include "support/fake_server.h"
#include "support/scoped_env.h"
#include "support/silent_server.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <vector>

namespace sdk::plugin {
namespace {

using skyloft::configuration::core_config::NewCoreConfigFromPath;
using skyloft::configuration::core_config::ReadWriter;
using support::Reply;
using support::ScopedEnv;

// config_ and context_ work on the same repository object, so a value set through config_ is
// visible to the context at once. Proof that something was stored needs Repository(), whose new
// object starts with nothing in memory. Members are destroyed in reverse order: the context goes
// first and the directory with its files last.
class PluginContextTest : public testing::Test {
 protected:
  // Neither file exists yet, so each test starts from the defaults of a first run.
  void SetUp() override {
    config_ = Repository();
    context_ = createPluginContext(dir_.Path("plugins/offerkeep"), config_);
  }

  // A repository that loads the two files afresh.
  std::shared_ptr<ReadWriter> Repository() {
    // The handler turns a reported configuration error into a test failure, so a test cannot pass
    // on defaults that quietly replaced a file with a load error.
    return NewCoreConfigFromPath(dir_.Path("cf.json"), dir_.Path("config.json"),
                                 [](const common::Error& err) { FAIL() << common::ErrorText(err); });
  }

  // Token services that answer a refresh with new tokens: IAM "new" and
  // "new-r", UAA "at" and "rt".
  void ServeNewTokens() {
    // One server plays both services, and the path alone tells them apart: /identity/token for IAM
    // and /oauth/token for UAA. The endpoints are stored through config_, so they are also in the
    // files for a context built later over the same paths.
    server_.On("POST", "/identity/token",
               Reply(200, R"({"access_token":"new","refresh_token":"new-r","token_type":"bearer"})"));
    server_.On("POST", "/oauth/token",
               Reply(200, R"({"access_token":"at","token_type":"bearer","refresh_token":"rt"})"));
    config_->SetIAMEndpoint(server_.URL());
    config_->SetAuthenticationEndpoint(server_.URL());
  }

  support::TempDir dir_;
  support::FakeServer server_{support::FakeServer::StrictOptions()};
  std::shared_ptr<ReadWriter> config_;
  std::unique_ptr<PluginContext> context_;
};

TEST_F(PluginContextTest, RefreshIAMTokenStoresTheNewTokensInTheHostFile) {
  // The doubled slash is what the endpoint stored below produces. With a single slash here the
  // request would not match this answer.
  server_.On(
      "POST", "//identity/token",
      Reply(200, R"({"access_token":"new","refresh_token":"new-r","uaa_token":"u","token_type":"bearer"})"));
  config_->SetIAMEndpoint(server_.URL() + "/");
  config_->SetIAMToken("bearer old");
  config_->SetIAMRefreshToken("old-r");

  common::Result<std::string> got = context_->RefreshIAMToken();
  ASSERT_TRUE(got) << common::ErrorText(got.error());
  // The returned token is the answer's token_type, a space and its access_token: "bearer" and
  // "new" give "bearer new". The same joined text is what gets stored.
  EXPECT_EQ(*got, "bearer new");
  EXPECT_EQ(context_->IAMToken(), "bearer new");
  EXPECT_EQ(context_->IAMTokenEndpoint(), server_.URL() + "/");
  // context_ could answer from memory, so the new pair is read back through another repository
  // that has to load the file.
  auto reread = Repository();
  EXPECT_EQ(reread->IAMToken(), "bearer new");
  EXPECT_EQ(reread->IAMRefreshToken(), "new-r");
  // The endpoint is joined as stored: a trailing slash gives a double slash.
  support::RecordedRequest req = server_.LastRequest();
  EXPECT_EQ(req.Path, "//identity/token");
  // Just this part of the form is compared; the old refresh token must be the one that is sent,
  // not the one in the answer.
  EXPECT_THAT(req.Body, testing::HasSubstr("refresh_token=old-r"));
}

// The two services fail in different ways. IAM answers 400 with an error code that becomes its own
// error type, and UAA answers 500 with plain text that ends up in the message. In both cases the
// old access token and the old refresh token must survive together.
TEST_F(PluginContextTest, FailedRefreshLeavesTheStoredTokens) {
  server_.On("POST", "/identity/token", Reply(400, R"({"errorCode":"SKNIM0407E","errorMessage":"expired"})"));
  server_.On("POST", "/oauth/token", Reply(500, "down", "text/plain"));
  config_->SetIAMEndpoint(server_.URL());
  config_->SetIAMToken("bearer old");
  config_->SetIAMRefreshToken("old-r");
  config_->SetAuthenticationEndpoint(server_.URL());
  config_->SetUAAToken("bearer uold");
  config_->SetUAARefreshToken("uold-r");

  common::Result<std::string> iam = context_->RefreshIAMToken();
  ASSERT_FALSE(iam);
  // Callers can tell a token that needs a new login from other failures by this type, so the type
  // is checked rather than the text.
  EXPECT_TRUE(common::As<skyloft::authentication::InvalidTokenError>(iam.error()));
  common::Result<std::string> uaa = context_->RefreshUAAToken();
  ASSERT_FALSE(uaa);
  // The body is not JSON, so it is used whole as the message: status 500 and body "down" give this
  // text.
  EXPECT_EQ(common::ErrorText(uaa.error()), "Error response from server. Status code: 500; message: down");

  auto reread = Repository();
  EXPECT_EQ(reread->IAMToken(), "bearer old");
  EXPECT_EQ(reread->IAMRefreshToken(), "old-r");
  EXPECT_EQ(reread->UAAToken(), "bearer uold");
  EXPECT_EQ(reread->UAARefreshToken(), "uold-r");
}

// The endpoint has a path of its own here. It must be kept in front of /oauth/token, which gives
// /uaa/oauth/token; a client that replaced the path would miss the scripted answer.
TEST_F(PluginContextTest, RefreshUAATokenStoresTheNewTokensInTheCloudFoundryFile) {
  server_.On("POST", "/uaa/oauth/token",
             Reply(200, R"({"access_token":"at","token_type":"bearer","refresh_token":"rt"})"));
  config_->SetAuthenticationEndpoint(server_.URL() + "/uaa");
  config_->SetUAARefreshToken("r0");
  common::Result<std::string> got = context_->RefreshUAAToken();
  ASSERT_TRUE(got) << common::ErrorText(got.error());
  EXPECT_EQ(*got, "bearer at");
  auto reread = Repository();
  EXPECT_EQ(reread->UAAToken(), "bearer at");
  EXPECT_EQ(reread->UAARefreshToken(), "rt");
  // The whole form is compared, with its field order and the empty scope that is still sent.
  EXPECT_EQ(server_.LastRequest().Body, "grant_type=refresh_token&refresh_token=r0&scope=");
}

// A token service that issues no new refresh token means the old one stays
// valid: it is kept, so that the next expiry needs no new login.
TEST_F(PluginContextTest, AnswerWithoutRefreshTokenKeepsTheStoredOne) {
  config_->SetIAMEndpoint(server_.URL());
  config_->SetAuthenticationEndpoint(server_.URL());
  // Three ways to give no new refresh token: the field is absent, empty or null. Each text is
  // spliced in before the closing brace, so the second round answers
  // {"access_token":"new","token_type":"bearer","refresh_token":""}.
  for (const char* refresh : {"", R"(,"refresh_token":"")", R"(,"refresh_token":null)"}) {
    SCOPED_TRACE(refresh);
    // Set again in each round, so that a round which lost the token cannot affect the next one.
    config_->SetIAMRefreshToken("old-r");
    config_->SetUAARefreshToken("uold-r");
    server_.On("POST", "/identity/token",
               Reply(200, std::string(R"({"access_token":"new","token_type":"bearer")") + refresh + "}"));
    server_.On("POST", "/oauth/token",
               Reply(200, std::string(R"({"access_token":"at","token_type":"bearer")") + refresh + "}"));

    ASSERT_TRUE(context_->RefreshIAMToken());
    ASSERT_TRUE(context_->RefreshUAAToken());
    // The context is asked first and the files afterwards, since the kept token has to be right
    // both in memory and on disk.
    EXPECT_EQ(context_->IAMRefreshToken(), "old-r");
    EXPECT_EQ(context_->UAARefreshToken(), "uold-r");
    auto reread = Repository();
    EXPECT_EQ(reread->IAMToken(), "bearer new");
    EXPECT_EQ(reread->IAMRefreshToken(), "old-r");
    EXPECT_EQ(reread->UAAToken(), "bearer at");
    EXPECT_EQ(reread->UAARefreshToken(), "uold-r");
  }
}

// Each answer is given to both services. A status of 200 is not enough to accept an answer: it
// must also carry a usable access token, and a refresh token that comes with a bad answer must not
// be stored either.
TEST_F(PluginContextTest, BadTokenAnswersAreRefusedAndNothingIsStored) {
  struct Case {
    std::string name;
    support::ScriptedResponse answer;
    int status;
  };
  // The strings are raw, so \r\n in the last case is a pair of JSON escapes. The decoder turns
  // them into a real carriage return and line feed inside the token.
  const Case cases[] = {
      {"failing status, no error code", Reply(500, "{}"), 500},
      {"success without access token", Reply(200, R"({"refresh_token":"n-r","token_type":"bearer"})"), 200},
      {"token with a line break", Reply(200, R"({"access_token":"a\r\nb","refresh_token":"n-r"})"), 200},
  };
  config_->SetIAMEndpoint(server_.URL());
  config_->SetAuthenticationEndpoint(server_.URL());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old values are stored before each case, so every round has something that a wrong write
    // would change.
    config_->SetIAMToken("bearer old");
    config_->SetIAMRefreshToken("old-r");
    config_->SetUAAToken("bearer uold");
    config_->SetUAARefreshToken("uold-r");
    server_.On("POST", "/identity/token", c.answer);
    server_.On("POST", "/oauth/token", c.answer);

    // Both refreshes run while the list is built, IAM before UAA, and the loop body then checks
    // the two finished results.
    for (common::Result<std::string> got : {context_->RefreshIAMToken(), context_->RefreshUAAToken()}) {
      ASSERT_FALSE(got);
      auto e = common::As<skyloft::authentication::ServerError>(got.error());
      ASSERT_TRUE(e) << common::ErrorText(got.error());
      // The error carries the status of the answer itself. For the last two cases that is 200,
      // although the refresh failed.
      EXPECT_EQ(e->StatusCode, c.status);
    }
    auto reread = Repository();
    EXPECT_EQ(reread->IAMToken(), "bearer old");
    EXPECT_EQ(reread->IAMRefreshToken(), "old-r");
    EXPECT_EQ(reread->UAAToken(), "bearer uold");
    EXPECT_EQ(reread->UAARefreshToken(), "uold-r");
  }
}

// A refresh follows a redirect on the token service's own origin, form and
// all; one to another origin is refused before anything goes there, since
// the form carries the refresh token and the client secret.
TEST_F(PluginContextTest, RefreshFollowsRedirectsOnlyOnItsOrigin) {
  // A second server on the same machine is another origin because its port differs. It has no
  // scripted answers, as nothing should arrive there.
  support::FakeServer elsewhere{support::FakeServer::StrictOptions()};
  config_->SetIAMEndpoint(server_.URL());
  config_->SetAuthenticationEndpoint(server_.URL());
  // Builds an empty answer with a Location header. The statuses used below, 307 and 308, oblige
  // the client to repeat the POST with its body, unlike 302, after which many clients switch to
  // GET.
  const auto redirect = [](int status, const std::string& to) {
    support::ScriptedResponse r = Reply(status, "");
    r.Headers = {{"Location", to}};
    return r;
  };
  // IAM redirects with a path alone and UAA with a full URL. Both resolve to the server's own
  // origin, so both must be followed.
  server_.On("POST", "/identity/token", redirect(307, "/v2/identity/token"));
  server_.On("POST", "/oauth/token", redirect(308, server_.URL() + "/v2/oauth/token"));
  server_.On("POST", "/v2/identity/token",
             Reply(200, R"({"access_token":"new","refresh_token":"new-r","token_type":"bearer"})"));
  server_.On("POST", "/v2/oauth/token",
             Reply(200, R"({"access_token":"at","token_type":"bearer","refresh_token":"rt"})"));
  config_->SetIAMRefreshToken("old-r");
  config_->SetUAARefreshToken("uold-r");
  common::Result<std::string> iam = context_->RefreshIAMToken();
  ASSERT_TRUE(iam) << common::ErrorText(iam.error());
  // This must be checked before the UAA refresh, whose requests would replace the last recorded
  // one.
  EXPECT_THAT(server_.LastRequest().Body, testing::HasSubstr("refresh_token=old-r"));
  common::Result<std::string> uaa = context_->RefreshUAAToken();
  ASSERT_TRUE(uaa) << common::ErrorText(uaa.error());
  EXPECT_EQ(server_.LastRequest().Path, "/v2/oauth/token");
  EXPECT_EQ(server_.LastRequest().Body, "grant_type=refresh_token&refresh_token=uold-r&scope=");
  auto reread = Repository();
  EXPECT_EQ(reread->IAMToken(), "bearer new");
  EXPECT_EQ(reread->IAMRefreshToken(), "new-r");
  EXPECT_EQ(reread->UAAToken(), "bearer at");
  EXPECT_EQ(reread->UAARefreshToken(), "rt");

  // From here on the same two paths answer with a redirect to the other server. The tokens "new-r"
  // and "rt" stored by the first half are now the ones that must survive.
  server_.On("POST", "/identity/token", redirect(307, elsewhere.URL() + "/steal"));
  server_.On("POST", "/oauth/token", redirect(307, elsewhere.URL() + "/steal"));
  // The common end of both messages. It starts with the quote that closes the URL of the request,
  // which differs between the two services.
  const std::string refused =
      "\": the answer redirects to " + elsewhere.URL() +
      "/steal, another origin, where this request's body and credentials are not sent";
  iam = context_->RefreshIAMToken();
  ASSERT_FALSE(iam);
  EXPECT_EQ(common::ErrorText(iam.error()), "Post \"" + server_.URL() + "/identity/token" + refused);
  uaa = context_->RefreshUAAToken();
  ASSERT_FALSE(uaa);
  EXPECT_EQ(common::ErrorText(uaa.error()), "Post \"" + server_.URL() + "/oauth/token" + refused);
  reread = Repository();
  EXPECT_EQ(reread->IAMRefreshToken(), "new-r");
  EXPECT_EQ(reread->UAARefreshToken(), "rt");
  // Counts connections rather than requests, so even opening one to the other origin would fail
  // the test.
  EXPECT_EQ(elsewhere.Connections(), 0);
}

TEST_F(PluginContextTest, RefreshHasTheHostTimeLimit) {
  support::SilentServer silent;
  // A port of 0 would mean that the server did not start. The refresh would then fail for another
  // reason than the time limit.
  ASSERT_NE(silent.Port(), 0);
  config_->SetIAMEndpoint(silent.URL());
  config_->SetAuthenticationEndpoint(silent.URL());
  config_->SetIAMRefreshToken("old-r");
  // The limit is taken from the stored HTTP timeout, so a small value keeps the test short. Both
  // refreshes have to honour it, and each one waits for it in turn.
  config_->SetHTTPTimeout(1);
  for (common::Result<std::string> got : {context_->RefreshIAMToken(), context_->RefreshUAAToken()}) {
    ASSERT_FALSE(got);
    EXPECT_THAT(common::ErrorText(got.error()), testing::HasSubstr("timed out"));
  }
  // A timeout counts as a failed refresh, so the old refresh token must still be in the file.
  EXPECT_EQ(Repository()->IAMRefreshToken(), "old-r");
}

// A kill between two writes would leave a new access token with a refresh
// token that the service no longer accepts.
TEST_F(PluginContextTest, RefreshStoresTheTokenPairInOneWrite) {
  ServeNewTokens();
  // The fixture's own context cannot be used here, because its persistors do not count. These two
  // work on the same paths, where ServeNewTokens has already stored the endpoints.
  auto sk = support::NewCountingPersistor(dir_.Path("config.json"));
  auto cf = support::NewCountingPersistor(dir_.Path("cf.json"));
  auto context =
      createPluginContext(dir_.Path("plugins/offerkeep"),
                          skyloft::configuration::core_config::NewCoreConfigFromPersistor(
                              cf, sk, [](const common::Error& err) { FAIL() << common::ErrorText(err); }));

  ASSERT_TRUE(context->RefreshIAMToken());
  ASSERT_TRUE(context->RefreshUAAToken());
  // Each service's tokens live in one file: IAM in the host file and UAA in the Cloud Foundry
  // file. Storing access token and refresh token separately would give 2 here, and so would an
  // extra write on loading.
  EXPECT_EQ(sk->saves, 1);
  EXPECT_EQ(cf->saves, 1);
  auto reread = Repository();
  EXPECT_EQ(reread->IAMRefreshToken(), "new-r");
  EXPECT_EQ(reread->UAARefreshToken(), "rt");
}

// Another process (the host, another plug-in) may change the files while a
// command runs; a refresh changes only the tokens of the files as they are then.
TEST_F(PluginContextTest, RefreshKeepsWhatAnotherProcessChangedMeanwhile) {
  ServeNewTokens();
  config_->SetRegion({"arkwell:yp:old", "old", "public"});
  config_->SetAccount({"acc-old", "Old", "o"});
  config_->SetSpaceFields({"s-old", "old", false});
  // These reads matter for more than their values: they make sure that the context's repository
  // holds the old record in memory before the files change behind it.
  ASSERT_EQ(context_->Region().Name, "old");  // both files loaded by this run
  ASSERT_EQ(context_->CurrentSpace().Name, "old");

  // Stands for the other process. Its changes reach the files but not the memory of config_, which
  // still has "old" for the region, account and space.
  auto other = Repository();
  other->SetRegion({"arkwell:yp:new", "new", "public"});
  other->SetAccount({"acc-new", "New", "n"});
  other->SetSpaceFields({"s-new", "new", true});

  ASSERT_TRUE(context_->RefreshIAMToken());
  ASSERT_TRUE(context_->RefreshUAAToken());
  // Writing back the record held in memory would bring "old" and "acc-old" back. The refresh must
  // therefore take the files' current content and change the tokens in it.
  auto reread = Repository();
  EXPECT_EQ(reread->Region().Name, "new");
  EXPECT_EQ(reread->Account().GUID, "acc-new");
  EXPECT_EQ(reread->SpaceFields().Name, "new");
  EXPECT_EQ(reread->IAMToken(), "bearer new");
  EXPECT_EQ(reread->IAMRefreshToken(), "new-r");
  EXPECT_EQ(reread->UAAToken(), "bearer at");
  EXPECT_EQ(reread->UAARefreshToken(), "rt");
}

// The fixture stores no endpoint by default. The refresh has to stop with its own error before it
// builds a request from an empty address.
TEST_F(PluginContextTest, NoIAMEndpointSendsNothing) {
  common::Result<std::string> got = context_->RefreshIAMToken();
  ASSERT_FALSE(got);
  EXPECT_EQ(common::ErrorText(got.error()), "IAM endpoint is not set");
  EXPECT_TRUE(server_.Requests().empty());
}

// For trace and colour a non-empty variable wins over the stored setting, while an unset or empty
// one falls back to it. The program name falls back to "sk" and the namespace to an empty string,
// as neither has a stored value here.
TEST_F(PluginContextTest, EnvironmentVariables) {
  config_->SetTrace("true");
  config_->SetColorEnabled("false");
  {
    ScopedEnv trace("SKYLOFT_TRACE", std::nullopt);
    ScopedEnv color("SKYLOFT_COLOR", "");
    ScopedEnv cli("SKYLOFT_CLI", std::nullopt);
    ScopedEnv ns("SKYLOFT_PLUGIN_NAMESPACE", std::nullopt);
    EXPECT_EQ(context_->Trace(), "true");
    EXPECT_EQ(context_->ColorEnabled(), "false");
    EXPECT_EQ(context_->CLIName(), "sk");
    EXPECT_EQ(context_->CommandNamespace(), "");
  }
  {
    // An empty trace variable counts as unset, so the stored "true" is still the answer.
    ScopedEnv trace("SKYLOFT_TRACE", "");
    EXPECT_EQ(context_->Trace(), "true");
  }
  // These stay in force until the end of the test. The stored trace is "true", so the answer
  // "false" can come from the variable alone.
  ScopedEnv trace("SKYLOFT_TRACE", "false");
  ScopedEnv color("SKYLOFT_COLOR", " Maybe ");
  ScopedEnv cli("SKYLOFT_CLI", "sk-dev");
  ScopedEnv ns("SKYLOFT_PLUGIN_NAMESPACE", "catalog");
  EXPECT_EQ(context_->Trace(), "false");
  // The value is passed on as it is: spaces are not trimmed and an unknown word is not rejected.
  EXPECT_EQ(context_->ColorEnabled(), " Maybe ");
  EXPECT_EQ(context_->CLIName(), "sk-dev");
  EXPECT_EQ(context_->CommandNamespace(), "catalog");
  {
    // Hides "sk-dev" with an empty value. The name must then fall back to the default and not
    // become empty.
    ScopedEnv empty_cli("SKYLOFT_CLI", "");
    EXPECT_EQ(context_->CLIName(), "sk");
  }
}

TEST_F(PluginContextTest, ReadsTheRepositoryAndOwnsThePluginSettings) {
  // With no files there is no account and the version check is on. The stored flag has the
  // opposite sense: setting "disabled" to true below turns VersionCheckEnabled to false.
  EXPECT_EQ(context_->AccountID(), "");
  EXPECT_TRUE(context_->VersionCheckEnabled());
  config_->SetAccount({"acc-guid", "acc", "owner"});
  config_->SetCheckCLIVersionDisabled(true);
  config_->SetHTTPTimeout(42);
  EXPECT_EQ(context_->AccountID(), "acc-guid");
  EXPECT_FALSE(context_->VersionCheckEnabled());
  EXPECT_EQ(context_->HTTPTimeout(), 42);

  EXPECT_EQ(context_->PluginDirectory(), dir_.Path("plugins/offerkeep"));
  // Comparing addresses shows that both calls give the same store, so settings changed through one
  // reference are seen through the other.
  EXPECT_EQ(&context_->PluginConfig(), &context_->PluginConfig());
  ASSERT_EQ(context_->PluginConfig().Set("ConsoleApiEndpoint", "https://console.example"), nullptr);
  // Read directly after Set, with no save or close in between: a change must be in the plug-in's
  // own config.json by the time Set returns.
  std::optional<std::string> file = support::ReadFile(dir_.Path("plugins/offerkeep/config.json"));
  ASSERT_TRUE(file);
  EXPECT_THAT(*file, testing::HasSubstr("https://console.example"));
}

// Every value that the context takes from the repository comes from the
// operation that holds it: each is stored with a value of its own, and the
// yes/no answers turn true one at a time.
TEST_F(PluginContextTest, ValuesComeFromTheirRepositoryOperations) {
  // The order of these five answers matches the order of the steps below, so that step i is the
  // one that turns answer i true.
  auto answers = [&] {
    return std::vector<bool>{context_->IsSSLDisabled(), context_->IsLoggedIn(), context_->HasOrganization(),
                             context_->HasSpace(), context_->HasAPIEndpoint()};
  };
  const std::function<void()> steps[] = {
      [&] { config_->SetSSLDisabled(true); },
      [&] { config_->SetUAAToken("bearer first"); },
      [&] { config_->SetOrganizationFields({"org-guid", "org", {}}); },
      [&] { config_->SetSpaceFields({"space-guid", "space", false}); },
      [&] {
        // Endpoint and version go into one step, so HasAPIEndpoint is checked only when both are
        // stored.
        config_->SetAPIEndpoint("https://api");
        config_->SetAPIVersion("3.1");
      },
  };
  std::vector<bool> want(std::size(steps), false);
  EXPECT_EQ(answers(), want);
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    want[i] = true;
    // The whole vector is compared each time. After step 1 it must be true, true, false, false,
    // false, so an answer tied to the wrong setting shows up as turning true too early or too
    // late.
    EXPECT_EQ(answers(), want) << "after step " << i;
  }

  // Tokens whose claims name a user (UAA) and an account (IAM).
  const std::string uaa =
      "bearer h.eyJ1c2VyX25hbWUiOiJhbm4iLCJlbWFpbCI6ImFubkBleGFtcGxlLnRlc3QiLCJ1c2VyX2lkIjoidS0xIn0.s";
  const std::string iam = "Bearer h.eyJhY2NvdW50Ijp7ImluZiI6ImluZi0xIn19.s";
  config_->SetAccount({"acc-guid", "acc", "owner"});
  config_->SetRegion({"arkwell:yp:us-south", "us-south", "public"});
  config_->SetConsoleEndpoint("https://console");
  config_->SetDopplerEndpoint("wss://doppler");
  config_->SetHTTPTimeout(17);
  config_->SetIAMTokens(iam, "iam-refresh");
  config_->SetIAMEndpoint("https://iam");
  config_->SetLocale("fr-FR");
  config_->SetResourceGroup({"rg-guid", "rg", "", false, ""});
  config_->SetUAAEndpoint("https://uaa");
  // Replaces the "bearer first" of the second step. The user's name, email and GUID below are read
  // from the claims of this token, and INFAccountID from those of the IAM token.
  config_->SetUAATokens(uaa, "uaa-refresh");

  struct Case {
    const char* operation;
    std::string got, want;
  };
  const Case cases[] = {
      {"APIEndpoint", context_->APIEndpoint(), "https://api"},
      {"APIVersion", context_->APIVersion(), "3.1"},
      {"Account", context_->Account().GUID, "acc-guid"},
      {"CloudName", context_->CloudName(), "skyloft"},
      {"CloudType", context_->CloudType(), "public"},
      {"ConsoleEndpoint", context_->ConsoleEndpoint(), "https://console"},
      {"CurrentOrg", context_->CurrentOrg().GUID, "org-guid"},
      {"CurrentSpace", context_->CurrentSpace().GUID, "space-guid"},
      {"DopplerEndpoint", context_->DopplerEndpoint(), "wss://doppler"},
      {"HTTPTimeout", std::to_string(context_->HTTPTimeout()), "17"},
      {"IAMRefreshToken", context_->IAMRefreshToken(), "iam-refresh"},
      {"IAMToken", context_->IAMToken(), iam},
      {"IAMTokenEndpoint", context_->IAMTokenEndpoint(), "https://iam"},
      {"INFAccountID", context_->INFAccountID(), "inf-1"},
      {"Locale", context_->Locale(), "fr-FR"},
      {"Region", context_->Region().Name, "us-south"},
      {"ResourceGroup", context_->ResourceGroup().GUID, "rg-guid"},
      {"UAAEndpoint", context_->UAAEndpoint(), "https://uaa"},
      {"UAARefreshToken", context_->UAARefreshToken(), "uaa-refresh"},
      {"UAAToken", context_->UAAToken(), uaa},
      {"UserEmail", context_->UserEmail(), "ann@example.test"},
      {"UserGUID", context_->UserGUID(), "u-1"},
      {"Username", context_->Username(), "ann"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run names every getter that is wrong.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.operation;
}

}  // namespace
}  // namespace sdk::plugin

namespace sdk::plugin {
namespace {

// A host file that cannot be read stops the run.
void UseContextOverUnreadableHostFile() {
  // Runs in the child process of the death test, so the changed environment does not reach the
  // other tests.
  support::TempDir home;
  ::setenv("SKYLOFT_HOME", home.path().c_str(), 1);
  // Makes a directory where the file should be. Reading it fails for any user, root included,
  // which permission bits would not achieve.
  std::filesystem::create_directories(home.Path(".skyloft/config.json"));
  std::unique_ptr<PluginContext> context = GetPluginContext("offerkeep");
  context->IAMToken();
  // Reached only if the read above returns. The exit code is then 0 instead of the expected 1, and
  // the test fails.
  std::exit(0);
}

// In the threadsafe style the child starts the test binary anew and runs this test up to the
// statement. The exit code must be 1, and the error output must begin with the given prefix.
TEST(PluginContextDeathTest, ConfigurationErrorStopsTheProcess) {
  BEGIN_THREADSAFE_DEATH_TEST();
  EXPECT_EXIT(UseContextOverUnreadableHostFile(), testing::ExitedWithCode(1), "^configuration error: ");
}

}  // namespace
}  // namespace sdk::plugin
