#include "sdk/skyloft/terminal/color.h"

#include <cstdlib>

#include <unistd.h>

namespace sdk::skyloft::terminal {
namespace {

std::string& UserSetting() {
  static std::string value;
  return value;
}

bool& ColorsOn() {
  static bool on = ColorsEnabled();
  return on;
}

}  // namespace

bool TerminalSupportsColors() {
  static const bool console = isatty(STDOUT_FILENO) == 1;
  return console;
}

void SetUserAskedForColors(std::string value) { UserSetting() = std::move(value); }
const std::string& UserAskedForColors() { return UserSetting(); }

bool ColorsEnabled() {
  const char* env = std::getenv("SKYLOFT_COLOR");
  std::string_view e = env ? env : "";
  const std::string& s = UserSetting();
  if (e == "false") return false;
  if (s == "false" && e != "true") return false;
  return s == "true" || e == "true" || TerminalSupportsColors();
}

void InitColorSupport() { ColorsOn() = ColorsEnabled(); }

std::string ColorizeBold(std::string_view text, Color color) {
  if (!ColorsOn()) return std::string(text);
  std::string out = "\x1b[1;" + std::to_string(color) + "m";
  out.append(text);
  out.append("\x1b[0m");
  return out;
}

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
