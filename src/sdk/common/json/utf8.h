#pragma once

#include <cstddef>
#include <string_view>

namespace sdk::common::json {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 when the byte
// there does not start one. Overlong forms, encoded surrogates and values
// above U+10FFFF are invalid.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

}  // namespace sdk::common::json
