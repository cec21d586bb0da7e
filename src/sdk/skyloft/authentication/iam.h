#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/authentication/token.h"

#include <memory>
#include <string>

namespace sdk::skyloft::authentication {

struct IAMConfig {
  // The complete URL of the IAM token endpoint.
  std::string TokenEndpoint;
};

// The tokens of one IAM answer: the IAM token and the UAA token issued with it.
struct IAMTokens {
  Token IAM;
  Token UAA;
};

// Client of the IAM token service. Every operation sends one form POST to
// the token endpoint with basic authorization of the IAM client and the
// fields response_type, uaa_client_id, uaa_client_secret and its own. The
// error is the REST layer's own error, an InvalidTokenError (error code
// SKNIM0407E) or a ServerError (any other error code).
//
// The plug-in calls RefreshToken only (through its context); the sk
// stand-in's login calls AuthenticatePassword and AuthenticateAPIKey.
// AuthenticateSSO and LinkAccounts are the framework's offer to other
// plug-ins, with no caller here.
class IAMAuthRepository {
 public:
  virtual ~IAMAuthRepository() = default;
  virtual common::Result<IAMTokens> AuthenticatePassword(const std::string& username,
                                                         const std::string& password) = 0;
  virtual common::Result<IAMTokens> AuthenticateAPIKey(const std::string& api_key) = 0;
  virtual common::Result<IAMTokens> AuthenticateSSO(const std::string& passcode) = 0;
  virtual common::Result<IAMTokens> RefreshToken(const std::string& refresh_token) = 0;
  // Sends bss_account = account_id and inf_account = inf_account_id.
  virtual common::Result<IAMTokens> LinkAccounts(const std::string& refresh_token,
                                                 const std::string& account_id,
                                                 const std::string& inf_account_id) = 0;
};

std::unique_ptr<IAMAuthRepository> NewIAMAuthRepository(
    IAMConfig config, common::rest::Client client, ClientSettings settings = ClientSettingsFromEnvironment());

}  // namespace sdk::skyloft::authentication
