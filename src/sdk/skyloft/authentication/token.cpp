#include "sdk/skyloft/authentication/token.h"

#include "sdk/common/env/env.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"

#include <cstdlib>

namespace sdk::skyloft::authentication {
std::string Token::String() const {
  return std::string(common::strings::TrimSpace(TokenType + " " + AccessToken));
}

std::string InvalidTokenError::Error() const { return i18n::T("Invalid token: ") + Description; }

std::string ServerError::Error() const {
  return i18n::T(
      "Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
      {{"StatusCode", std::to_string(StatusCode)}, {"ErrorCode", ErrorCode}, {"Message", Description}});
}

ClientSettings ClientSettingsFromEnvironment() {
  ClientSettings defaults;
  return ClientSettings{
      common::env::NonEmptyOr("SKYLOFT_UAA_CLIENT_ID", defaults.UAAClientID),
      common::env::NonEmptyOr("SKYLOFT_UAA_CLIENT_SECRET", defaults.UAAClientSecret),
      common::env::NonEmptyOr("SKYLOFT_IAM_CLIENT_ID", defaults.IAMClientID),
      common::env::NonEmptyOr("SKYLOFT_IAM_CLIENT_SECRET", defaults.IAMClientSecret),
  };
}

}  // namespace sdk::skyloft::authentication
