#pragma once

#include <charconv>

namespace sdk::common::strings {

// std::from_chars for a double: the longest prefix of [first, last) that is
// a number in `format` (an optional minus sign, digits with an optional
// point, an exponent as the format asks; or inf, infinity, nan, nan(...) in
// any letter case), read in the C locale and rounded to nearest. No leading
// white space or plus sign. A number too large for a double, or one that is
// not zero but rounds to zero, gives result_out_of_range and leaves `value`
// as it was. Hexadecimal formats are not read.
//
// libc++ (the C++ library of Apple's toolchain and of Zig's) has no
// floating-point std::from_chars; there the text goes through strtod in the
// C locale.
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);

}  // namespace sdk::common::strings
