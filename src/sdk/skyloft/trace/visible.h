#pragma once

#include <string>
#include <string_view>

namespace sdk::skyloft::trace {

// Traced data as a terminal shows it: its control characters in the visible
// form of the rest of the output (strings::Printable: \x1b, \u009b), except
// that a carriage return right before a line feed stays, so the CR LF line
// ends of an HTTP dump still end lines. A lone carriage return becomes \x0d.
std::string Visible(std::string_view text);

}  // namespace sdk::skyloft::trace
