#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text rules shared by every module. Letter case and white space are ASCII
// only: the texts these apply to (keys, settings, answers, header parts) are
// compared byte by byte elsewhere.
namespace sdk::common::strings {

// The text without leading and trailing spaces, tabs, line feeds, carriage
// returns, vertical tabs and form feeds.
std::string_view TrimSpace(std::string_view text);

// The text without leading and trailing spaces, tabs, carriage returns and
// line feeds: the white space of JSON texts and of HTTP message lines, in
// which a vertical tab or a form feed is no white space but content.
std::string_view TrimProtocolSpace(std::string_view text);

// The text's bytes as the unsigned values that byte-wise rules compare.
inline std::span<const unsigned char> Bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The text with A to Z turned into a to z; other bytes unchanged.
std::string ToLower(std::string_view text);

// Whether the texts are equal when A to Z are taken as a to z.
bool EqualFold(std::string_view a, std::string_view b);

// The text with its control characters in a visible form, so that a text
// from a server or a file cannot move the cursor, clear the screen, retitle
// the window or write the clipboard when it is shown. C0 controls other than
// tab and line feed, and DEL, become \xNN; the C1 controls U+0080 to U+009F
// become \u00NN; a byte 0x80 to 0x9F outside a valid UTF-8 sequence (a C1
// control to a terminal that is not in UTF-8 mode) becomes \xNN. Every
// other byte stays as it is, valid UTF-8 and other invalid bytes included,
// so applying it twice changes nothing more.
std::string Printable(std::string_view text);

// The lower-case hexadecimal digit of the value's lowest four bits.
constexpr char HexDigit(unsigned value) { return "0123456789abcdef"[value & 0xF]; }

// The truth value of one of the words 1, t, T, TRUE, true, True (true) or
// 0, f, F, FALSE, false, False (false); nothing for any other text.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace sdk::common::strings
