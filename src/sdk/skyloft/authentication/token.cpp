/*
 * Holds what the IAM and UAA clients share: token formatting, error texts, the check of answers
 * without an error code, and client settings from the environment. A client calls checkTokenAnswer
 * after finding no error code, and a null result means the answer is accepted.
 */
#include "sdk/skyloft/authentication/token.h"

#include "sdk/common/env/env.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/strings/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/skyloft/trace/sanitize.h"

#include <cstdlib>

namespace sdk::skyloft::authentication {
std::string Token::String() const {
  return std::string(common::strings::TrimSpace(TokenType + " " + AccessToken));
}

std::string InvalidTokenError::Error() const { return i18n::T("Invalid token: ") + Description; }

std::string ServerError::Error() const {
  // The description may be a whole response body handed over by checkTokenAnswer, so the message
  // shows BodyExcerpt's form of it while the Description field keeps the text as given.
  return i18n::T(
      "Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
      {{"StatusCode", std::to_string(StatusCode)},
       {"ErrorCode", ErrorCode},
       {"Message", common::rest::BodyExcerpt(Description)}});
}

common::Error checkTokenAnswer(const common::rest::HTTPResponse& response,
                               std::initializer_list<const Token*> tokens) {
  const bool success = response.StatusCode >= 200 && response.StatusCode <= 299;
  // The size test comes before begin() is dereferenced, so an empty list checks the status alone.
  // A 204 without a body passes when no token is expected, but fails when one is, since its access
  // token is empty.
  if (!success || (tokens.size() > 0 && (*tokens.begin())->AccessToken.empty()))
    // The body is shown with its secrets masked: a token service's answer may
    // carry a refresh token even when it lacks the access token.
    return std::make_shared<ServerError>(response.StatusCode, "", trace::Sanitize(response.Body));
  // Every token is examined here, though only the first had to be present.
  for (const Token* token : tokens) {
    for (const std::string* text : {&token->AccessToken, &token->RefreshToken, &token->TokenType}) {
      // The body is left out: it holds the tokens.
      if (text->find_first_of("\r\n") != std::string::npos)
        return std::make_shared<ServerError>(response.StatusCode, "",
                                             "the answer holds a token with a line break");
    }
  }
  return nullptr;
}

ClientSettings ClientSettingsFromEnvironment() {
  // The default member values serve as the fallbacks, so they are written down only in the struct.
  ClientSettings defaults;
  return ClientSettings{
      common::env::NonEmptyOr("SKYLOFT_UAA_CLIENT_ID", defaults.UAAClientID),
      common::env::NonEmptyOr("SKYLOFT_UAA_CLIENT_SECRET", defaults.UAAClientSecret),
      common::env::NonEmptyOr("SKYLOFT_IAM_CLIENT_ID", defaults.IAMClientID),
      common::env::NonEmptyOr("SKYLOFT_IAM_CLIENT_SECRET", defaults.IAMClientSecret),
  };
}

}  // namespace sdk::skyloft::authentication
