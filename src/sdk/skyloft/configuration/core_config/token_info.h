#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sdk::skyloft::configuration::core_config {

// Claims of an IAM access token.
struct AccountsInfo {
  std::string AccountID;     // bss
  std::string INFAccountID;  // inf
};

struct IAMTokenInfo {
  std::string IAMID;      // iam_id
  std::string UserEmail;  // email
  AccountsInfo Accounts;  // account
};

// Claims of a UAA access token.
struct UAATokenInfo {
  std::string Username;  // user_name
  std::string Email;     // email
  std::string UserGUID;  // user_id
};

// The claims segment of a stored token ("<type> <header>.<claims>.<signature>"),
// base64url-decoded; nothing when the token has no such segment or it does
// not decode.
std::optional<std::string> decodeAccessToken(std::string_view token);

// The claims of a stored token; all fields empty when it yields none.
IAMTokenInfo NewIAMTokenInfo(std::string_view token);
UAATokenInfo NewUAATokenInfo(std::string_view token);

}  // namespace sdk::skyloft::configuration::core_config
