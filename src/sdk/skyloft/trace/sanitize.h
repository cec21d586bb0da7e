#pragma once

#include <string>
#include <string_view>

namespace sdk::skyloft::trace {

// The text that replaces a secret.
inline constexpr std::string_view kPrivateDataPlaceholder = "[PRIVATE DATA HIDDEN]";

// Masks the secrets in a request or response dump, or in any other text
// the trace records:
// - the whole value of every Authorization, Proxy-Authorization,
//   X-Auth-Token, X-Api-Key, Cookie and Set-Cookie header line (names in
//   any letter case; the line keeps its name as written);
// - the value of every form or query field named password, passwd, pass,
//   pwd (or ending so), refresh_token, apikey, api_key, api-key or ending in
//   secret, up to the next '&' (or, for the last field, up to white space or
//   the end of the text);
// - the whole string value of every JSON member whose key, its escapes
//   read, contains token, pass, pwd, apikey, api_key, api-key or secret in
//   any letter case (the white space around the colon goes; values that are
//   not strings stay);
// - the password of a URL's user part (MaskURLPasswords);
// - the number in a decoder's error "cannot decode number N into field
//   R.K" when K names a secret as a JSON key would.
std::string Sanitize(std::string_view text);

// Whether Sanitize would change the text (so that a large text without
// secrets can be written without a masked copy).
bool HasPrivateData(std::string_view text);

// The text with the password of every URL's user part masked:
// scheme://user:password@host becomes scheme://user:[PRIVATE DATA HIDDEN]@host
// (a password running to the last '@' before the host, and a URL whose
// slashes are JSON-escaped, included).
std::string MaskURLPasswords(std::string_view text);

}  // namespace sdk::skyloft::trace
