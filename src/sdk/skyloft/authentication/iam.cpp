/*
 * Trades credentials for a pair of IAM and UAA tokens at one token endpoint. Each public operation
 * starts from NewTokenRequest, which supplies the client identities and common fields, adds its
 * grant fields and passes the result to Send. Send has the answer decoded into success and error
 * records, then returns the tokens or maps the failure to an error type. Configuration, client and
 * settings are set at construction, and no tokens are kept between calls.
 */
#include "sdk/skyloft/authentication/iam.h"

#include "sdk/common/json/decode.h"
#include "sdk/skyloft/authentication/basic_auth.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::authentication {
namespace {

using common::rest::NewRequest;
using common::rest::Request;

// The one error code that Send reports as InvalidTokenError; other codes become ServerError.
constexpr const char* kInvalidTokenCode = "SKNIM0407E";

struct iamSuccess {
  std::string access_token, refresh_token, uaa_token, uaa_refresh_token, token_type;
};

// An empty ErrorCode after decoding means that no error code was reported, which is what Send
// branches on.
struct IAMError {
  std::string ErrorCode, ErrorMessage, ErrorDetails;
};

class iamAuthRepository : public IAMAuthRepository {
 public:
  iamAuthRepository(IAMConfig config, common::rest::Client client, ClientSettings settings)
      : config_(std::move(config)), client_(std::move(client)), settings_(std::move(settings)) {}

  common::Result<IAMTokens> AuthenticatePassword(const std::string& username,
                                                 const std::string& password) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "password")
                    .Field("username", username)
                    .Field("password", password));
  }

  common::Result<IAMTokens> AuthenticateAPIKey(const std::string& api_key) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "urn:arkwell:params:oauth:grant-type:apikey")
                    .Field("apikey", api_key));
  }

  common::Result<IAMTokens> AuthenticateSSO(const std::string& passcode) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "urn:arkwell:params:oauth:grant-type:passcode")
                    .Field("passcode", passcode));
  }

  common::Result<IAMTokens> RefreshToken(const std::string& refresh_token) override {
    return Send(NewTokenRequest().Field("grant_type", "refresh_token").Field("refresh_token", refresh_token));
  }

  // A refresh grant with two account fields added, so its answer is handled as a token pair like
  // RefreshToken's.
  common::Result<IAMTokens> LinkAccounts(const std::string& refresh_token, const std::string& account_id,
                                         const std::string& inf_account_id) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "refresh_token")
                    .Field("refresh_token", refresh_token)
                    .Field("bss_account", account_id)
                    .Field("inf_account", inf_account_id));
  }

 private:
  // The IAM client identifies itself in the header, the UAA client in form fields. The request is
  // returned by value, so the fields an operation adds stay out of other requests.
  Request NewTokenRequest() const {
    Request r = NewRequest("POST", config_.TokenEndpoint);
    r.Set("Authorization", BasicAuthorization(settings_.IAMClientID, settings_.IAMClientSecret));
    r.Field("response_type", "cloud_iam,uaa");
    r.Field("uaa_client_id", settings_.UAAClientID);
    r.Field("uaa_client_secret", settings_.UAAClientSecret);
    return r;
  }

  common::Result<IAMTokens> Send(const Request& request) const {
    // Both callbacks write to these locals by reference, so they may run only before Send returns.
    iamSuccess ok;
    IAMError failure;
    common::Result<common::rest::HTTPResponse> sent = client_.Do(
        request,
        [&ok](const nlohmann::json& v) {
          return common::json::RecordDecoder(v, "iamSuccess")
              .Str("access_token", ok.access_token)
              .Str("refresh_token", ok.refresh_token)
              .Str("uaa_token", ok.uaa_token)
              .Str("uaa_refresh_token", ok.uaa_refresh_token)
              .Str("token_type", ok.token_type)
              .error();
        },
        [&failure](const nlohmann::json& v) {
          return common::json::RecordDecoder(v, "IAMError")
              .Str("errorCode", failure.ErrorCode)
              .Str("errorMessage", failure.ErrorMessage)
              .Str("errorDetails", failure.ErrorDetails)
              .error();
        });
    // Checked first: without a response there is no status or body for the later steps to read.
    if (!sent) return common::Fail(sent.error());
    if (failure.ErrorCode.empty()) {
      // The answer has a single token_type, which both tokens receive.
      IAMTokens tokens{Token{ok.access_token, ok.refresh_token, ok.token_type},
                       Token{ok.uaa_token, ok.uaa_refresh_token, ok.token_type}};
      // IAM comes first because checkTokenAnswer requires an access token only of the first entry;
      // an empty UAA token passes, but line breaks are refused in both.
      if (common::Error err = checkTokenAnswer(*sent, {&tokens.IAM, &tokens.UAA})) return common::Fail(err);
      return tokens;
    }
    // The details win over the message when both are present.
    std::string description = failure.ErrorDetails.empty() ? failure.ErrorMessage : failure.ErrorDetails;
    if (failure.ErrorCode == kInvalidTokenCode)
      return common::Fail(std::make_shared<InvalidTokenError>(description));
    return common::Fail(std::make_shared<ServerError>(sent->StatusCode, failure.ErrorCode, description));
  }

  IAMConfig config_;
  common::rest::Client client_;
  ClientSettings settings_;
};

}  // namespace

std::unique_ptr<IAMAuthRepository> NewIAMAuthRepository(IAMConfig config, common::rest::Client client,
                                                        ClientSettings settings) {
  return std::make_unique<iamAuthRepository>(std::move(config), std::move(client), std::move(settings));
}

}  // namespace sdk::skyloft::authentication
