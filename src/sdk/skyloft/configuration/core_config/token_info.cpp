/*
 * Extracts claims from a stored access token. The token is split and its middle segment decoded by
 * decodeAccessToken, parsed as JSON in Claims, and then read claim by claim into a record. The
 * signature segment has to be present, but its content is not examined. A failure at any step
 * gives an empty record and no error, so callers cannot tell a missing token from a damaged one.
 */
#include "sdk/skyloft/configuration/core_config/token_info.h"

#include "sdk/common/json/decode.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace sdk::skyloft::configuration::core_config {
namespace {

// Returns at least one part and keeps empty ones. The parts are views into s, so its text must
// outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

int Base64URLValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Padded base64 in the URL-safe alphabet; nothing on any malformed input.
std::optional<std::string> DecodeBase64URL(std::string_view in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    bool last = i + 4 == in.size();
    int pad = 0;
    // Padding is recognised only at the end of the last group. An '=' anywhere else gets -1 from
    // Base64URLValue and rejects the input.
    if (last && in[i + 3] == '=') pad = in[i + 2] == '=' ? 2 : 1;
    // Four 6-bit values form 24 bits, which give three bytes less the padding. For "TWE=" the
    // values 19, 22, 4 and 0 make 0x4D6100, and the bytes 4D and 61 are written: "Ma".
    unsigned bits = 0;
    for (size_t k = 0; k < 4; ++k) {
      int v = 0;
      if (k < 4 - static_cast<size_t>(pad)) {
        v = Base64URLValue(in[i + k]);
        if (v < 0) return std::nullopt;
      }
      bits = (bits << 6) | static_cast<unsigned>(v);
    }
    out.push_back(static_cast<char>((bits >> 16) & 0xFF));
    if (pad < 2) out.push_back(static_cast<char>((bits >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(bits & 0xFF));
  }
  return out;
}

std::optional<nlohmann::json> Claims(std::string_view token) {
  auto bytes = decodeAccessToken(token);
  if (!bytes) return std::nullopt;
  auto parsed = common::json::Parse(*bytes);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

std::optional<std::string> decodeAccessToken(std::string_view token) {
  // Exactly one space may stand before the token proper: with two, parts[1] is empty and the
  // segment check below fails.
  auto parts = Split(token, ' ');
  if (parts.size() < 2) return std::nullopt;
  auto segments = Split(parts[1], '.');
  if (segments.size() < 3) return std::nullopt;
  std::string claims(segments[1]);
  // Restores the padding that the decoder requires: 6 characters get "==", 7 get "=". A remainder
  // of 1 cannot come from valid base64; it passes unchanged and fails the decoder's length check.
  switch (claims.size() % 4) {
    case 2:
      claims += "==";
      break;
    case 3:
      claims += "=";
      break;
    default:
      break;
  }
  return DecodeBase64URL(claims);
}

IAMTokenInfo NewIAMTokenInfo(std::string_view token) {
  auto claims = Claims(token);
  if (!claims) return {};
  IAMTokenInfo info;
  common::Error err = common::json::RecordDecoder(*claims, "IAMTokenInfo")
                          .Str("iam_id", info.IAMID)
                          .Str("email", info.UserEmail)
                          .Nested("account",
                                  [&](const nlohmann::json& v) {
                                    return common::json::RecordDecoder(v, "AccountsInfo")
                                        .Str("bss", info.Accounts.AccountID)
                                        .Str("inf", info.Accounts.INFAccountID)
                                        .error();
                                  })
                          .error();
  // An error in one claim discards the whole record, so that callers never get a partly filled
  // one.
  return err ? IAMTokenInfo{} : info;
}

UAATokenInfo NewUAATokenInfo(std::string_view token) {
  auto claims = Claims(token);
  if (!claims) return {};
  UAATokenInfo info;
  common::Error err = common::json::RecordDecoder(*claims, "UAATokenInfo")
                          .Str("user_name", info.Username)
                          .Str("email", info.Email)
                          .Str("user_id", info.UserGUID)
                          .error();
  return err ? UAATokenInfo{} : info;
}

}  // namespace sdk::skyloft::configuration::core_config
