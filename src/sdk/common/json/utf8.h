#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sdk::common::json {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 when the byte
// there does not start one. Overlong forms, encoded surrogates and values
// above U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// The value of the four hex digits at s[i] (as a \u escape writes them, in
// either letter case), or -1.
int Hex4(std::string_view s, std::size_t i);

// Appends a code point (up to U+10FFFF) in UTF-8: one to four bytes; a
// surrogate as its three bytes.
void AppendUtf8(std::string& out, unsigned unit);

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

}  // namespace sdk::common::json
