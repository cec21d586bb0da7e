#include "sdk/platform/process.h"

#include "sdk/platform/windows/wide.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace sdk::platform {
namespace {

// The console settings changed at start, put back at exit: the console
// outlives the process, and its shell should not keep them.
UINT g_output_code_page = 0;
DWORD g_output_mode = 0;
bool g_output_mode_changed = false;

void RestoreConsole() {
  if (g_output_code_page != 0) ::SetConsoleOutputCP(g_output_code_page);
  if (g_output_mode_changed) ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), g_output_mode);
}

}  // namespace

std::vector<std::string> StartProcess(int, char**) {
  // Bytes go out as written: no carriage return before each line feed.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  // A console shows the program's UTF-8 as UTF-8 and its colour sequences as colours.
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    const UINT code_page = ::GetConsoleOutputCP();
    if (code_page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) g_output_code_page = code_page;
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      g_output_mode = mode;
      g_output_mode_changed = true;
    }
    std::atexit(RestoreConsole);
  }

  // The arguments as the user typed them, whatever the system's code page.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(windows::Narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

std::string_view OSName() { return "windows"; }

std::optional<std::string> GetEnv(std::string_view name) {
  const wchar_t* v = ::_wgetenv(windows::Widen(name).c_str());
  if (v == nullptr) return std::nullopt;
  return windows::Narrow(v);
}

std::vector<std::string> SystemLocaleNames() {
  std::vector<std::string> names;
  wchar_t buf[LOCALE_NAME_MAX_LENGTH];
  names.push_back(::GetUserDefaultLocaleName(buf, LOCALE_NAME_MAX_LENGTH) > 0 ? windows::Narrow(buf) : "");
  names.push_back(::GetSystemDefaultLocaleName(buf, LOCALE_NAME_MAX_LENGTH) > 0 ? windows::Narrow(buf) : "");
  return names;
}

std::tm LocalTime(std::time_t t, long& utc_offset) {
  std::tm local{};
  localtime_s(&local, &t);
  std::tm copy = local;
  utc_offset = static_cast<long>(_mkgmtime(&copy) - t);
  return local;
}

double StrtodInCLocale(const char* text, char** end) {
  static const _locale_t c_locale = _create_locale(LC_ALL, "C");
  return _strtod_l(text, end, c_locale);
}

}  // namespace sdk::platform
