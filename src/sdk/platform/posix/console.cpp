/*
 * Switches terminal echo off for the life of an object and restores it on destruction or on SIGINT
 * or SIGTERM. The saved mode sits in globals because a signal handler receives no object, so only
 * one QuietConsole may live at a time.
 */
#include "sdk/platform/console.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace sdk::platform {
namespace {

// The console mode to restore when a signal arrives while echo is off.
struct termios g_saved_mode;
int g_console_fd = -1;
struct sigaction g_old_int, g_old_term;

// Only async-signal-safe calls are allowed here; _exit runs no destructors and flushes no streams.
extern "C" void RestoreAndExit(int) {
  if (g_console_fd >= 0) tcsetattr(g_console_fd, TCSANOW, &g_saved_mode);
  _exit(2);
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

QuietConsole::QuietConsole(int fd) : fd_(fd) {
  struct termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    error_ = "cannot read the console mode";
    fd_ = -1;
    return;
  }
  // The saved mode and descriptor are set before the handlers, and the handlers before echo goes
  // off, so a signal in between finds valid state.
  g_saved_mode = saved;
  g_console_fd = fd;
  struct sigaction action {};
  action.sa_handler = RestoreAndExit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_old_int);
  sigaction(SIGTERM, &action, &g_old_term);

  struct termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) error_ = "cannot switch the console echo off";
}

QuietConsole::~QuietConsole() {
  if (fd_ < 0) return;
  if (!error_) tcsetattr(fd_, TCSANOW, &g_saved_mode);
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  g_console_fd = -1;
}

}  // namespace sdk::platform
