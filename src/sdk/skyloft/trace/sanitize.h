#pragma once

#include <string>
#include <string_view>

namespace sdk::skyloft::trace {

// The text that replaces a secret.
inline constexpr std::string_view kPrivateDataPlaceholder = "[PRIVATE DATA HIDDEN]";

// Masks the secrets in a request or response dump:
// - the whole value of every Authorization and X-Auth-Token header line
//   (names in any letter case; the line keeps its name as written);
// - the value of every password, refresh_token and apikey form or query
//   field, up to the next '&' (or, for the last field, up to white space or
//   the end of the text);
// - the whole string value of every JSON member whose key contains token,
//   password, apikey or passcode in any letter case (the white space after
//   the colon goes; values that are not strings stay).
std::string Sanitize(std::string_view text);

// Whether Sanitize would change the text (so that a large text without
// secrets can be written without a masked copy).
bool HasPrivateData(std::string_view text);

}  // namespace sdk::skyloft::trace
