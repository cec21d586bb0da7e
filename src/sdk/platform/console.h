#pragma once

// The console: whether a descriptor is one, and reading without echo.

namespace sdk::platform {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;

// Whether the descriptor is an interactive console (a terminal, not a file,
// a pipe or the null device).
bool IsTerminal(int fd);

// Switches the echo of the console at fd off for as long as it lives, and
// back on when it goes. An interrupt or termination signal meanwhile puts
// the echo back and ends the process with status 2.
class QuietConsole {
 public:
  explicit QuietConsole(int fd);
  ~QuietConsole();
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  // Why echo could not be switched off; null when it is off.
  const char* Error() const { return error_; }

 private:
  int fd_;
  const char* error_ = nullptr;
};

}  // namespace sdk::platform
