#pragma once

#include <string>
#include <string_view>

namespace sdk::skyloft::terminal {

// An ANSI select-graphic-rendition colour code.
using Color = int;

// Whether standard output is an interactive console (computed once).
bool TerminalSupportsColors();
// The host's colour setting as the context reports it: "true", "false" or "".
void SetUserAskedForColors(std::string value);
const std::string& UserAskedForColors();

// The colour decision from SKYLOFT_COLOR, the host setting and the console
// test, where a console counts only when NO_COLOR is unset or empty and TERM
// is not "dumb": those two switch off the colours a console would get, not
// the ones SKYLOFT_COLOR or the host setting ask for.
bool ColorsEnabled();
// Whether a console gets colours when nothing asks for them: not with
// NO_COLOR set to any non-empty value, nor with TERM "dumb".
bool ConsoleWantsColors(bool console, std::string_view no_color, std::string_view term);
// The same decision for given values (env null when SKYLOFT_COLOR is unset):
// env "false" switches colours off; setting "false" too unless env is "true";
// otherwise colours are on for setting "true", env "true" or a console.
bool ColorsEnabledFor(const char* env, std::string_view user_setting, bool console);
// Chooses the colouring function from ColorsEnabled().
void InitColorSupport();

// The text wrapped as ESC[1;<code>m ... ESC[0m when colours are on, else unchanged.
std::string ColorizeBold(std::string_view text, Color color);

// The text without ANSI colour sequences (ESC [ n;n m and ESC [ K forms).
std::string Decolorize(std::string_view text);

// Display width for table alignment: a character of three UTF-8 bytes (most
// East Asian characters) counts 2 columns, every other character and every
// undecodable byte 1. Colour sequences are counted as written.
int calculateStringWidth(std::string_view text);

std::string HeaderColor(std::string_view text);
std::string CommandColor(std::string_view text);
std::string CrashedColor(std::string_view text);
std::string FailureColor(std::string_view text);
std::string SuccessColor(std::string_view text);
std::string EntityNameColor(std::string_view text);
std::string PromptColor(std::string_view text);
std::string TableContentHeaderColor(std::string_view text);
std::string WarningColor(std::string_view text);

}  // namespace sdk::skyloft::terminal
