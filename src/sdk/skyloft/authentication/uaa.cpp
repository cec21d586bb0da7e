/*
 * Obtains and refreshes UAA tokens, and disconnects IAM, through form or header-only POSTs to the
 * configured authentication endpoint. The token operations add their grant fields to
 * NewTokenRequest's base and go through Send, which decodes the answer and returns a Token.
 * DisconnectIAM builds its own request and expects no token back. Both paths end in MapError, so
 * transport failures, reported errors and bad statuses are treated alike. The repository shares
 * the configuration reader with its creator and stores no tokens in it.
 */
#include "sdk/skyloft/authentication/uaa.h"

#include "sdk/common/json/decode.h"
#include "sdk/skyloft/authentication/basic_auth.h"

#include <nlohmann/json.hpp>

namespace sdk::skyloft::authentication {
namespace {

using common::rest::NewRequest;
using common::rest::Request;

// Compared with the answer's "error" field; an exact match selects InvalidTokenError.
constexpr const char* kInvalidToken = "invalid-token";

// Filled only by DecodeError's callback; an empty Error after the exchange means that none was
// reported.
struct UAAError {
  std::string Error, Description;
};

// The returned callback keeps a reference to failure, so the record must outlive the request that
// uses it.
common::rest::BodyTarget DecodeError(UAAError& failure) {
  return [&failure](const nlohmann::json& v) {
    return common::json::RecordDecoder(v, "UAAError")
        .Str("error", failure.Error)
        .Str("error_description", failure.Description)
        .error();
  };
}

// The error of an answer, or null for success; `token` is the decoded
// success record, when one is expected.
common::Error MapError(const common::Result<common::rest::HTTPResponse>& sent, const UAAError& failure,
                       const Token* token = nullptr) {
  // This test must come first, since the later branches read the response through sent.
  if (!sent) return sent.error();
  if (failure.Error.empty()) {
    // With a token, the answer must also carry an access token; without one, only the status
    // counts.
    if (token) return checkTokenAnswer(*sent, {token});
    return checkTokenAnswer(*sent, {});
  }
  if (failure.Error == kInvalidToken) return std::make_shared<InvalidTokenError>(failure.Description);
  // An answer that names an error fails here whatever its status, even a 200.
  return std::make_shared<ServerError>(sent->StatusCode, failure.Error, failure.Description);
}

class uaaRepository : public UAARepository {
 public:
  uaaRepository(std::shared_ptr<configuration::core_config::Reader> config, common::rest::Client client,
                ClientSettings settings)
      : config_(std::move(config)), client_(std::move(client)), settings_(std::move(settings)) {}

  common::Result<Token> AuthenticatePassword(const std::string& username,
                                             const std::string& password) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "password")
                    .Field("username", username)
                    .Field("password", password));
  }

  common::Result<Token> AuthenticatePasswordAndConnectIAM(const std::string& username,
                                                          const std::string& password,
                                                          const std::string& iam_token) override {
    // The same password grant as AuthenticatePassword, with the IAM token to connect as an extra
    // field.
    return Send(NewTokenRequest()
                    .Field("grant_type", "password")
                    .Field("username", username)
                    .Field("password", password)
                    .Field("connect_to_iam_token", iam_token));
  }

  common::Result<Token> AuthenticateSSO(const std::string& passcode) override {
    // The grant type stays "password"; the passcode field takes the place of username and
    // password.
    return Send(NewTokenRequest().Field("grant_type", "password").Field("passcode", passcode));
  }

  common::Result<Token> AuthenticateSSOAndConnectIAM(const std::string& passcode,
                                                     const std::string& iam_token) override {
    return Send(NewTokenRequest()
                    .Field("grant_type", "password")
                    .Field("passcode", passcode)
                    .Field("connect_to_iam_token", iam_token));
  }

  common::Result<Token> AuthenticateAPIKey(const std::string& api_key) override {
    // An API key travels as a password grant: the literal user name "apikey" with the key as the
    // password.
    return Send(NewTokenRequest()
                    .Field("grant_type", "password")
                    .Field("username", "apikey")
                    .Field("password", api_key));
  }

  common::Result<Token> AuthenticateWithIAMToken(const std::string& iam_token) override {
    return Send(NewTokenRequest().Field("grant_type", "iam_token").Field("iam_token", iam_token));
  }

  common::Result<Token> RefreshToken(const std::string& refresh_token) override {
    return Send(NewTokenRequest().Field("grant_type", "refresh_token").Field("refresh_token", refresh_token));
  }

  common::Error DisconnectIAM(const std::string& token) override {
    // NewTokenRequest is not used here, because this call authorizes with the caller's token
    // instead of the UAA client and has no form fields.
    Request r = NewRequest("POST", config_->AuthenticationEndpoint() + "/oauth/token/disconnect");
    // Sent exactly as given, so the caller must include the token type, as Token::String() does.
    r.Set("Authorization", token);
    UAAError failure;
    // The null success target means no record is decoded. MapError takes failure by reference and
    // reads it only once Do has returned, so it sees what the callback stored.
    return MapError(client_.Do(r, nullptr, DecodeError(failure)), failure);
  }

 private:
  Request NewTokenRequest() const {
    // The endpoint is asked of the configuration for each request, not stored at construction, so
    // a later change in the reader's answer is followed.
    Request r = NewRequest("POST", config_->AuthenticationEndpoint() + "/oauth/token");
    r.Set("Authorization", BasicAuthorization(settings_.UAAClientID, settings_.UAAClientSecret));
    r.Field("scope", "");
    return r;
  }

  common::Result<Token> Send(const Request& request) const {
    // Both records are locals written through references, so decoding must finish before Send
    // returns.
    Token token;
    UAAError failure;
    common::Result<common::rest::HTTPResponse> sent = client_.Do(
        request,
        [&token](const nlohmann::json& v) {
          return common::json::RecordDecoder(v, "uaaSuccess")
              .Str("access_token", token.AccessToken)
              .Str("token_type", token.TokenType)
              .Str("refresh_token", token.RefreshToken)
              .error();
        },
        DecodeError(failure));
    // The token is passed along so that a success status without an access token still becomes an
    // error.
    if (common::Error err = MapError(sent, failure, &token)) return common::Fail(err);
    return token;
  }

  std::shared_ptr<configuration::core_config::Reader> config_;
  common::rest::Client client_;
  ClientSettings settings_;
};

}  // namespace

std::unique_ptr<UAARepository> NewUAARepository(std::shared_ptr<configuration::core_config::Reader> config,
                                                common::rest::Client client, ClientSettings settings) {
  return std::make_unique<uaaRepository>(std::move(config), std::move(client), std::move(settings));
}

}  // namespace sdk::skyloft::authentication
