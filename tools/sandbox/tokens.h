#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The one user of the sandbox and the account it belongs to.
struct User {
  std::string Name;
  std::string Password;
  std::string APIKey;
  std::string Email;
  std::string UserID;
  std::string IAMID;
  std::string AccountID;
  std::string AccountName;
};

// Which service a token belongs to. Access tokens of one service are not
// accepted by the other; refresh tokens only renew tokens of their service.
enum class TokenKind { UAA, IAM };

// Issues and checks JWT-shaped tokens: a header, URL-safe base64 claims
// (user_name, email, user_id, iam_id, account, exp) and an HMAC-SHA256
// signature under a key made at start. Nothing is stored per token: a token
// is valid while its signature holds, its exp lies ahead and it was issued
// after the last ExpireAll. Safe to use from several threads.
class TokenService {
 public:
  TokenService(User user, std::chrono::milliseconds lifetime);

  struct Pair {
    std::string Access;
    std::string Refresh;
    long ExpiresIn = 0;  // seconds
  };
  Pair Issue(TokenKind kind);

  // True when the Authorization value ("<type> <token>", type in any letter
  // case) carries a valid access token of the kind.
  bool CheckAuthorization(TokenKind kind, std::string_view authorization) const;
  // True when the text is a valid refresh token of the kind.
  bool CheckRefresh(TokenKind kind, std::string_view token) const;

  // Every access token issued so far stops being valid; with refresh_too
  // also every refresh token.
  void ExpireAll(bool refresh_too);

  const User& user() const { return user_; }

 private:
  std::string Sign(std::string_view data) const;
  std::optional<nlohmann::json> Verify(std::string_view token) const;

  User user_;
  std::chrono::milliseconds lifetime_;
  std::string key_;
  std::atomic<long> access_generation_{0};
  std::atomic<long> refresh_generation_{0};
};

// URL-safe base64 without padding, as JWT segments are written.
std::string Base64URL(std::string_view bytes);
std::optional<std::string> DecodeBase64URL(std::string_view text);

}  // namespace sandbox
