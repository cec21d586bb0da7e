/*
 * Builds the Basic authorization header value by joining id and secret with a colon and encoding
 * the pair in Base64.
 */
#include "sdk/skyloft/authentication/basic_auth.h"

namespace sdk::skyloft::authentication {

std::string Base64Encode(std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  // Going through unsigned char keeps bytes above 127 from sign-extending into the neighbouring
  // bits.
  auto byte = [&](size_t k) { return unsigned{static_cast<unsigned char>(data[k])}; };
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  size_t rest = data.size() - i;
  // Missing low bytes count as zero: "M" (0x4D) gives indexes 19 and 16, so "TQ=="; "Ma" gives
  // "TWE=".
  if (rest == 1) {
    unsigned v = byte(i) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (rest == 2) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

std::string BasicAuthorization(std::string_view id, std::string_view secret) {
  std::string pair(id);
  pair.push_back(':');
  pair.append(secret);
  return "Basic " + Base64Encode(pair);
}

}  // namespace sdk::skyloft::authentication
