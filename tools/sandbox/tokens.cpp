/*
 * Makes and checks signed tokens that carry all their own state. Issue writes the user's claims,
 * an expiry and a generation number, and seals them with Sign; Verify recomputes that signature
 * and checks the expiry, and the two Check methods then compare kind and generation. ExpireAll
 * revokes by raising the generation counters, so no list of tokens is kept. The signing key is
 * random per TokenService, so tokens from one instance do not verify in another.
 */
#include "tokens.h"

#include "sdk/common/strings/strings.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace sandbox {
namespace {

// A character's position is its six-bit value; the encoder indexes this text and the decoder
// searches it, so the order is part of the format.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Keeps fractions of a second, so lifetimes given in milliseconds are honoured.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string_view KindName(TokenKind kind) { return kind == TokenKind::UAA ? "uaa" : "iam"; }

// Refresh tokens live for a month unless expired by hand.
constexpr double kRefreshLifetimeSeconds = 30.0 * 24 * 3600;

}  // namespace

std::string Base64URL(std::string_view bytes) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : sdk::common::strings::Bytes(bytes)) {
    acc = (acc << 8) | c;
    bits += 8;
    // At most 12 bits are pending here; older ones shift out of the top of acc harmlessly, as the
    // mask picks six.
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(acc >> bits) & 0x3f];
    }
  }
  // Leftover bits are filled with zeros on the right: "M" (01001101) gives 010011 and 01 0000, so
  // "TQ".
  if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3f];
  return out;
}

// Any character outside the alphabet, "=" padding included, fails the whole text. Fewer than eight
// bits left at the end are dropped.
std::optional<std::string> DecodeBase64URL(std::string_view text) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    size_t v = kAlphabet.find(c);
    if (v == std::string_view::npos) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

TokenService::TokenService(User user, std::chrono::milliseconds lifetime)
    : user_(std::move(user)), lifetime_(lifetime) {
  unsigned char key[32];
  if (RAND_bytes(key, sizeof key) != 1) throw std::runtime_error("cannot make a signing key");
  key_.assign(reinterpret_cast<char*>(key), sizeof key);
}

std::string TokenService::Sign(std::string_view data) const {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
  return Base64URL(std::string_view(reinterpret_cast<char*>(mac), len));
}

// Builds both tokens from one set of claims, so they share the jti; the refresh token only
// replaces typ, exp and gen.
TokenService::Pair TokenService::Issue(TokenKind kind) {
  static std::atomic<long> serial{0};
  const double now = NowSeconds();
  const double lifetime = std::chrono::duration<double>(lifetime_).count();
  nlohmann::json claims = {
      {"jti", std::to_string(++serial)},
      {"user_name", user_.Name},
      {"email", user_.Email},
      {"user_id", user_.UserID},
      {"iam_id", user_.IAMID},
      {"account", {{"bss", user_.AccountID}, {"inf", ""}, {"name", user_.AccountName}}},
      {"iat", now},
      {"exp", now + lifetime},
      {"typ", KindName(kind)},
      {"gen", access_generation_.load()},
  };
  const std::string header = Base64URL(R"({"alg":"HS256","typ":"JWT"})");
  auto seal = [&](const nlohmann::json& c) {
    std::string body = header + "." + Base64URL(c.dump());
    return body + "." + Sign(body);
  };
  Pair pair;
  pair.Access = seal(claims);
  claims["typ"] = std::string(KindName(kind)) + "-refresh";
  claims["exp"] = now + kRefreshLifetimeSeconds;
  claims["gen"] = refresh_generation_.load();
  pair.Refresh = seal(claims);
  // Whole seconds, rounded down: a lifetime of 1500 ms reports 1, while exp keeps the half second.
  pair.ExpiresIn = static_cast<long>(lifetime);
  return pair;
}

// Checks signature, form and expiry only; kind and generation are left to the callers.
std::optional<nlohmann::json> TokenService::Verify(std::string_view token) const {
  size_t first = token.find('.');
  size_t last = token.rfind('.');
  if (first == std::string_view::npos || first == last) return std::nullopt;
  // The signature covers everything before the last dot and is compared before the claims are
  // decoded or parsed.
  if (Sign(token.substr(0, last)) != token.substr(last + 1)) return std::nullopt;
  std::optional<std::string> payload = DecodeBase64URL(token.substr(first + 1, last - first - 1));
  if (!payload) return std::nullopt;
  nlohmann::json claims = nlohmann::json::parse(*payload, nullptr, false);
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number()) return std::nullopt;
  if (claims["exp"].get<double>() <= NowSeconds()) return std::nullopt;
  return claims;
}

bool TokenService::CheckAuthorization(TokenKind kind, std::string_view authorization) const {
  size_t space = authorization.find(' ');
  if (space == std::string_view::npos) return false;
  // The scheme is what precedes the first space; all after it is taken as the token.
  std::string scheme(authorization.substr(0, space));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "bearer") return false;
  std::optional<nlohmann::json> claims = Verify(authorization.substr(space + 1));
  // Refresh tokens fail here because their typ ends in "-refresh". A missing gen reads as -1,
  // which no counter holds, as they count up from 0.
  return claims && claims->value("typ", "") == KindName(kind) &&
         claims->value("gen", -1L) == access_generation_.load();
}

bool TokenService::CheckRefresh(TokenKind kind, std::string_view token) const {
  std::optional<nlohmann::json> claims = Verify(token);
  return claims && claims->value("typ", "") == std::string(KindName(kind)) + "-refresh" &&
         claims->value("gen", -1L) == refresh_generation_.load();
}

// Tokens stamped with gen 0 stop matching once the counter is 1. Without refresh_too, refresh
// tokens still pass CheckRefresh.
void TokenService::ExpireAll(bool refresh_too) {
  ++access_generation_;
  if (refresh_too) ++refresh_generation_;
}

}  // namespace sandbox
