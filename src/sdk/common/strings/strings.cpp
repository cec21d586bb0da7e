/*
 * Trims, folds, compares and escapes text byte by byte with fixed ASCII rules. Trimming returns
 * views into the caller's text, which must outlive them, while ToLower and Printable build new
 * strings. ToLower and EqualFold share LowerByte, so they agree on which letters are the same.
 */
#include "sdk/common/strings/strings.h"

#include "sdk/common/json/utf8.h"

#include <algorithm>
#include <initializer_list>

namespace sdk::common::strings {
namespace {

constexpr std::string_view kSpace = " \t\n\r\v\f";
constexpr std::string_view kProtocolSpace = " \t\n\r";

std::string_view Trim(std::string_view text, std::string_view space) {
  size_t first = text.find_first_not_of(space);
  // Text of nothing but space ends here; substr would throw for a start of npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view TrimSpace(std::string_view text) { return Trim(text, kSpace); }

std::string_view TrimProtocolSpace(std::string_view text) { return Trim(text, kProtocolSpace); }

std::string ToLower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), LowerByte);
  return out;
}

bool EqualFold(std::string_view a, std::string_view b) {
  // Texts of different lengths are unequal, as std::ranges::equal requires the same number of
  // elements.
  return std::ranges::equal(a, b, [](char x, char y) { return LowerByte(x) == LowerByte(y); });
}

std::string Printable(std::string_view text) {
  auto visible = [](std::string& out, std::string_view prefix, unsigned char c) {
    out.append(prefix);
    out.push_back(HexDigit(c >> 4));
    // HexDigit masks the high bits itself: 0x1B gives '1' from the shifted value and 'b' from the
    // whole one.
    out.push_back(HexDigit(c));
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
        visible(out, "\\x", c);
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    const size_t n = json::Utf8SequenceLength(text, i);
    // Zero means no valid sequence starts here. Just one byte is consumed, so a valid sequence
    // right after it is still recognised.
    if (n == 0) {
      if (c <= 0x9F) {
        visible(out, "\\x", c);
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xC2 && second <= 0x9F) {
      visible(out, "\\u00", second);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::optional<bool> ParseBool(std::string_view text) {
  // The match is exact, without folding or trimming, so "tRUE" and " true" give nothing.
  for (std::string_view word : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == word) return true;
  }
  for (std::string_view word : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == word) return false;
  }
  return std::nullopt;
}

}  // namespace sdk::common::strings
