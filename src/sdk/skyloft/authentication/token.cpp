#include "sdk/skyloft/authentication/token.h"

#include "sdk/i18n/i18n.h"

#include <cstdlib>

namespace sdk::skyloft::authentication {
namespace {

std::string EnvOr(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

std::string Token::String() const {
  std::string s = TokenType + " " + AccessToken;
  const char* ws = " \t\n\r\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string InvalidTokenError::Error() const { return i18n::T("Invalid token: ") + Description; }

std::string ServerError::Error() const {
  return i18n::T(
      "Remote server error. Status code: {{.StatusCode}}, error code: {{.ErrorCode}}, message: {{.Message}}",
      {{"StatusCode", std::to_string(StatusCode)}, {"ErrorCode", ErrorCode}, {"Message", Description}});
}

common::Error checkTokenAnswer(const common::rest::HTTPResponse& response,
                               std::initializer_list<const Token*> tokens) {
  const bool success = response.StatusCode >= 200 && response.StatusCode <= 299;
  if (!success || (tokens.size() > 0 && (*tokens.begin())->AccessToken.empty()))
    return std::make_shared<ServerError>(response.StatusCode, "", response.Body);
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
  ClientSettings defaults;
  return ClientSettings{
      EnvOr("SKYLOFT_UAA_CLIENT_ID", defaults.UAAClientID),
      EnvOr("SKYLOFT_UAA_CLIENT_SECRET", defaults.UAAClientSecret),
      EnvOr("SKYLOFT_IAM_CLIENT_ID", defaults.IAMClientID),
      EnvOr("SKYLOFT_IAM_CLIENT_SECRET", defaults.IAMClientSecret),
  };
}

}  // namespace sdk::skyloft::authentication
