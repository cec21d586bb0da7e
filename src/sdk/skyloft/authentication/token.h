#pragma once

#include "sdk/common/error.h"
#include "sdk/common/rest/transport.h"

#include <initializer_list>
#include <string>

namespace sdk::skyloft::authentication {

// An access token with its refresh token and type.
struct Token {
  std::string AccessToken;
  std::string RefreshToken;
  std::string TokenType;

  // The type, one space and the access token, trimmed at both ends: the
  // form stored in the configuration and sent in Authorization headers. A
  // token without a type gives the bare access token; an empty one "".
  std::string String() const;
};

// The token service says the token or grant is no longer valid.
class InvalidTokenError : public common::ErrorValue {
 public:
  explicit InvalidTokenError(std::string description) : Description(std::move(description)) {}
  // "Invalid token: " (translated) and the description.
  std::string Error() const override;
  const std::string Description;
};

// Any other error answer of a token service (UAA or IAM). Not to be taken
// for plugin::errors::ServerError, the error answer of a catalog service,
// which has a text of its own; the plug-in context hands this one to its
// caller unchanged.
class ServerError : public common::ErrorValue {
 public:
  ServerError(int status_code, std::string error_code, std::string description)
      : StatusCode(status_code), ErrorCode(std::move(error_code)), Description(std::move(description)) {}
  // "Remote server error. Status code: <code>, error code: <code>, message: <description>" (translated).
  std::string Error() const override;
  const int StatusCode;
  const std::string ErrorCode;
  const std::string Description;
};

// Checks a token service's answer that carries no error code. It is still a
// failure, a ServerError with the status and the raw body, when its status
// is not a success or when the first of `tokens` has no access token (no
// tokens: nothing is expected). A token holding CR or LF, which could never
// be sent in a header, is refused too.
common::Error checkTokenAnswer(const common::rest::HTTPResponse& response,
                               std::initializer_list<const Token*> tokens);

// The client identities and secrets sent to the token services.
struct ClientSettings {
  std::string UAAClientID = "cf";
  std::string UAAClientSecret;
  std::string IAMClientID = "sk";
  std::string IAMClientSecret = "sk";
};

// The defaults, each replaced by its environment variable when that is set
// and not empty: SKYLOFT_UAA_CLIENT_ID, SKYLOFT_UAA_CLIENT_SECRET,
// SKYLOFT_IAM_CLIENT_ID, SKYLOFT_IAM_CLIENT_SECRET.
ClientSettings ClientSettingsFromEnvironment();

}  // namespace sdk::skyloft::authentication
