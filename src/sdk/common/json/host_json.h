#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace sdk::common::json {

// The host's two JSON output forms.
//
// Strings: the ordinary escapes for '"', '\\', '\n', '\r', '\t'; every other
// control character as \u00xx (lower-case hex); '<', '>', '&' as \u003c,
// \u003e, \u0026; U+2028 and U+2029 as \u2028 and \u2029; each byte that is
// not part of valid UTF-8 as \ufffd.
// Numbers: integers in decimal; reals in the shortest form that reads back to
// the same 64-bit value, in plain notation unless the magnitude is below 1e-6
// or at least 1e21 (then exponent form such as 1e+21 or 1e-7).
// Objects keep their order: an ordered_json keeps insertion order, a json
// writes its keys in ascending byte order.
// A Verbatim value (decode.h) is written as the text it holds.

// Compact form: no white space between tokens, no final line break.
std::string Marshal(const nlohmann::ordered_json& value);
std::string Marshal(const nlohmann::json& value);

// Indented form: two spaces per level, no prefix, no final line break;
// empty objects and arrays as {} and [].
std::string MarshalIndent(const nlohmann::ordered_json& value);
std::string MarshalIndent(const nlohmann::json& value);

// A string literal in the host's escaping, quotes included.
std::string QuoteString(std::string_view text);
// As QuoteString, appended to out.
void AppendQuotedString(std::string& out, std::string_view text);

// A real number in the host's JSON number form.
std::string FormatNumber(double value);

// A real number in plain decimal notation, never with an exponent: the
// shortest digits that read back to the same value, padded with zeros
// (1e23 gives 100000000000000000000000, 1e-7 gives 0.0000001). Infinities
// and not-a-number give inf, -inf and nan.
std::string FormatDecimal(double value);

}  // namespace sdk::common::json
