#pragma once

// The process and its operating system: arguments, environment, locale and
// the system's name. Everything here is UTF-8 on every system.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::platform {

// Called first thing in main. Returns the arguments after the program name.
// On Windows they are read from the wide-character command line, and the
// standard streams are made binary (no "\r" added) and the console is set
// for UTF-8 output and colour sequences.
std::vector<std::string> StartProcess(int argc, char** argv);

// "linux", "darwin", "freebsd" or "windows".
std::string_view OSName();

// An environment variable's value; nullopt when it is not set.
std::optional<std::string> GetEnv(std::string_view name);

// The operating system's locale names for the user, best first, such as
// "en-US" (Windows: the user default, then the system default). Empty
// where the system keeps the locale in the environment only (POSIX).
std::vector<std::string> SystemLocaleNames();

// The local time at t, and its offset from UTC in seconds (east positive).
std::tm LocalTime(std::time_t t, long& utc_offset);

// strtod in the C locale, whatever locale the process has: a decimal
// point is a point.
double StrtodInCLocale(const char* text, char** end);

}  // namespace sdk::platform
