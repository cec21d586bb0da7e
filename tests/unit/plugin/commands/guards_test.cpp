/*
 * Varies the endpoint, login token, IAM token and cloud type of a fake context and checks what the
 * command guards answer. The first test compares exact messages, the second the kind string that
 * ErrorKind derives from the same errors. The guards build on each other: in the cases here,
 * checkRCAvailability gives the same error as checkLogin whenever the latter fails.
 */
#include "plugin/commands/guards.h"

#include "plugin/output/report.h"
#include "sdk/skyloft/terminal/color.h"
#include "support/fake_context.h"

#include <gtest/gtest.h>

namespace plugin::commands {
namespace {

TEST(Guards, Messages) {
  // The messages are compared as plain text, so colours are turned off before the first guard
  // runs.
  sdk::skyloft::terminal::SetUserAskedForColors("false");
  sdk::skyloft::terminal::InitColorSupport();
  const std::string no_api = "No API endpoint set. Use 'sk api' to set an endpoint.";
  const std::string no_login = "Not logged in. Use 'sk login' to log in.";
  const std::string no_iam =
      "The remote API does not support the operation. IAM token service is not available.";
  const std::string not_public = "This command is only available for public cloud.";
  struct Case {
    bool api, login;
    std::string iam, cloud_type;
    std::string login_error, rc_error;
  };
  // A missing endpoint is reported although a login token is there. "Public" fails like
  // "dedicated": the cloud type is compared with regard to letter case.
  const Case cases[] = {
      {false, true, "Bearer x", "public", no_api, no_api},
      {true, false, "Bearer x", "public", no_login, no_login},
      {true, true, "", "public", "", no_iam},
      {true, true, "Bearer x", "Public", "", not_public},
      {true, true, "Bearer x", "dedicated", "", not_public},
      {true, true, "Bearer x", "public", "", ""},
  };
  for (const Case& c : cases) {
    support::FakeContext ctx;
    ctx.api_endpoint = c.api ? "https://api.example.test" : "";
    ctx.uaa_token = c.login ? "bearer t" : "";
    ctx.iam_token = c.iam;
    ctx.cloud_type = c.cloud_type;
    EXPECT_EQ(sdk::common::ErrorText(checkLogin(ctx)), c.login_error);
    EXPECT_EQ(sdk::common::ErrorText(checkRCAvailability(ctx)), c.rc_error);
  }
}

TEST(Guards, ErrorKinds) {
  support::FakeContext no_api, no_login, no_iam, private_cloud;
  // Each context gets one more setting than the one before it, so each stops at a later check;
  // no_api keeps its defaults.
  for (support::FakeContext* ctx : {&no_login, &no_iam, &private_cloud})
    ctx->api_endpoint = "https://api.example.test";
  for (support::FakeContext* ctx : {&no_iam, &private_cloud}) ctx->uaa_token = "bearer t";
  private_cloud.iam_token = "Bearer x";
  private_cloud.cloud_type = "dedicated";
  EXPECT_EQ(output::ErrorKind(checkLogin(no_api)), "not_logged_in");
  EXPECT_EQ(output::ErrorKind(checkRCAvailability(no_login)), "not_logged_in");
  EXPECT_EQ(output::ErrorKind(checkRCAvailability(no_iam)), "unsupported");
  EXPECT_EQ(output::ErrorKind(checkRCAvailability(private_cloud)), "unsupported");
  // A space and a tab count as blank, so a test for the empty string alone would not do.
  EXPECT_EQ(output::ErrorKind(checkNotBlank(" \t", "NAME")), "invalid_argument");
}

}  // namespace
}  // namespace plugin::commands
