#pragma once

#include <string>
#include <string_view>

// Text rules shared by every module. Letter case and white space are ASCII
// only: the texts these apply to (keys, settings, answers, header parts) are
// compared byte by byte elsewhere.
namespace sdk::common::strings {

// The text without leading and trailing spaces, tabs, line feeds, carriage
// returns, vertical tabs and form feeds.
std::string_view TrimSpace(std::string_view text);

// The text with A to Z turned into a to z; other bytes unchanged.
std::string ToLower(std::string_view text);

// Whether the texts are equal when A to Z are taken as a to z.
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace sdk::common::strings
