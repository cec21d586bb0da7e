#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/client.h"
#include "sdk/skyloft/authentication/token.h"
#include "sdk/skyloft/configuration/core_config/core_config.h"

#include <memory>
#include <string>

namespace sdk::skyloft::authentication {

// Client of the UAA token service at the configuration's authentication
// endpoint. Every operation but DisconnectIAM sends one form POST to
// <endpoint>/oauth/token with basic authorization of the UAA client and the
// fields scope (empty) and its own. The error is the REST layer's own error,
// an InvalidTokenError (error "invalid-token") or a ServerError (any other).
//
// The plug-in calls RefreshToken only (through its context). The log-in
// grants and DisconnectIAM are the framework's offer to other plug-ins,
// with no caller here.
class UAARepository {
 public:
  virtual ~UAARepository() = default;
  virtual common::Result<Token> AuthenticatePassword(const std::string& username,
                                                     const std::string& password) = 0;
  virtual common::Result<Token> AuthenticatePasswordAndConnectIAM(const std::string& username,
                                                                  const std::string& password,
                                                                  const std::string& iam_token) = 0;
  virtual common::Result<Token> AuthenticateSSO(const std::string& passcode) = 0;
  virtual common::Result<Token> AuthenticateSSOAndConnectIAM(const std::string& passcode,
                                                             const std::string& iam_token) = 0;
  virtual common::Result<Token> AuthenticateAPIKey(const std::string& api_key) = 0;
  virtual common::Result<Token> AuthenticateWithIAMToken(const std::string& iam_token) = 0;
  virtual common::Result<Token> RefreshToken(const std::string& refresh_token) = 0;
  // POST <endpoint>/oauth/token/disconnect with the token as Authorization.
  virtual common::Error DisconnectIAM(const std::string& token) = 0;
};

std::unique_ptr<UAARepository> NewUAARepository(std::shared_ptr<configuration::core_config::Reader> config,
                                                common::rest::Client client,
                                                ClientSettings settings = ClientSettingsFromEnvironment());

}  // namespace sdk::skyloft::authentication
