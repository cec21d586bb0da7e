/*
 * Decides whether output is coloured, wraps text in ANSI sequences, strips them again and measures
 * text for table columns. The decision is cached on the first colouring call and read by every
 * named colour helper through ColorizeBold. A host setting stored after that has no effect until
 * InitColorSupport decides again, so set it first and initialise afterwards. Stripping and
 * measuring work on the bytes alone and do not depend on the decision.
 */
#include "sdk/skyloft/terminal/color.h"

#include "sdk/common/env/env.h"
#include "sdk/platform/console.h"

#include <cstdlib>

namespace sdk::skyloft::terminal {
namespace {

std::string& UserSetting() {
  static std::string value;
  return value;
}

bool& ColorsOn() {
  // The initialiser runs once, on first use, so colouring works even when InitColorSupport was not
  // called before.
  static bool on = ColorsEnabled();
  return on;
}

// Length of the colour sequence starting at text[i]: ESC '[', optionally one
// or two digits and then optionally ';' with one or two digits, and one of
// 'm', '|' or 'K'; 0 when there is none.
size_t ColorSequenceLength(std::string_view text, size_t i) {
  auto digits = [&](size_t at) {
    size_t n = 0;
    while (n < 2 && at + n < text.size() && text[at + n] >= '0' && text[at + n] <= '9') ++n;
    return n;
  };
  if (!text.substr(i).starts_with("\x1b[")) return 0;
  size_t end = i + 2;
  if (size_t n = digits(end); n > 0) {
    end += n;
    // A ';' without a digit after it leaves end on the ';', which the final test rejects. For
    // ESC[1;31m, end goes from 2 to 3 to 6 and the length is 7.
    if (end < text.size() && text[end] == ';') {
      if (size_t m = digits(end + 1); m > 0) end += 1 + m;
    }
  }
  if (end == text.size() || (text[end] != 'm' && text[end] != '|' && text[end] != 'K')) return 0;
  return end + 1 - i;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a
// well-formed sequence.
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  size_t n;
  unsigned int cp;
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong two-byte forms, so leaving them out here spares two-byte
  // sequences the later check.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return n;
}

}  // namespace

bool TerminalSupportsColors() {
  static const bool console = platform::IsTerminal(platform::kStdout);
  return console;
}

void SetUserAskedForColors(std::string value) { UserSetting() = std::move(value); }
const std::string& UserAskedForColors() { return UserSetting(); }

bool ColorsEnabledFor(const char* env, std::string_view s, bool console) {
  // Any value other than exactly "true" or "false", such as "1", counts as unset.
  std::string_view e = env ? env : "";
  if (e == "false") return false;
  if (s == "false" && e != "true") return false;
  return s == "true" || e == "true" || console;
}

bool ConsoleWantsColors(bool console, std::string_view no_color, std::string_view term) {
  return console && no_color.empty() && term != "dumb";
}

bool ColorsEnabled() {
  const std::optional<std::string> env = common::env::Lookup("SKYLOFT_COLOR");
  const bool console =
      ConsoleWantsColors(TerminalSupportsColors(), common::env::Get("NO_COLOR"), common::env::Get("TERM"));
  return ColorsEnabledFor(env ? env->c_str() : nullptr, UserSetting(), console);
}

void InitColorSupport() { ColorsOn() = ColorsEnabled(); }

std::string ColorizeBold(std::string_view text, Color color) {
  if (!ColorsOn()) return std::string(text);
  // The closing reset clears all attributes, so text coloured inside other coloured text also ends
  // the outer colour.
  std::string out = "\x1b[1;" + std::to_string(color) + "m";
  out.append(text);
  out.append("\x1b[0m");
  return out;
}

std::string Decolorize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t esc = text.find('\x1b'); esc != std::string_view::npos; esc = text.find('\x1b', esc + 1)) {
    if (size_t n = ColorSequenceLength(text, esc); n > 0) {
      out.append(text.substr(copied, esc - copied));
      copied = esc + n;
      // The loop searches from esc + 1, so this resumes right at copied. An ESC that starts no
      // colour sequence stays in the text.
      esc = copied - 1;
    }
  }
  out.append(text.substr(copied));
  return out;
}

int calculateStringWidth(std::string_view text) {
  int width = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = SequenceLength(text, i);
    // An undecodable byte advances by one, so decoding picks up again at the next byte.
    if (n == 0) {
      width += 1;
      i += 1;
      continue;
    }
    // The byte count decides: "a中" gives 1 + 2 = 3, while a four-byte emoji gives 1.
    width += n == 3 ? 2 : 1;
    i += n;
  }
  return width;
}

// 39 is the default foreground, so headers stand out by bold type alone.
std::string HeaderColor(std::string_view t) { return ColorizeBold(t, 39); }
std::string CommandColor(std::string_view t) { return ColorizeBold(t, 33); }
std::string CrashedColor(std::string_view t) { return ColorizeBold(t, 31); }
std::string FailureColor(std::string_view t) { return ColorizeBold(t, 31); }
std::string SuccessColor(std::string_view t) { return ColorizeBold(t, 32); }
std::string EntityNameColor(std::string_view t) { return ColorizeBold(t, 36); }
std::string PromptColor(std::string_view t) { return ColorizeBold(t, 36); }
std::string TableContentHeaderColor(std::string_view t) { return ColorizeBold(t, 36); }
std::string WarningColor(std::string_view t) { return ColorizeBold(t, 35); }

}  // namespace sdk::skyloft::terminal
