/*
 * Tells whether a descriptor is a console, and keeps its echo off for the life of a QuietConsole.
 * The constructor saves the handle and mode in globals, because the control handler is given only
 * an event code; the handler and the destructor both restore from them. So only one QuietConsole
 * may be live at a time.
 */
#include "sdk/platform/console.h"

#include <windows.h>

#include <io.h>

namespace sdk::platform {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The console mode to restore when Ctrl-C or a close arrives while echo is off.
HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_saved_mode = 0;

BOOL WINAPI RestoreAndExit(DWORD) {
  if (g_console != INVALID_HANDLE_VALUE) ::SetConsoleMode(g_console, g_saved_mode);
  ::ExitProcess(2);
}

}  // namespace

bool IsTerminal(int fd) {
  HANDLE h = HandleOf(fd);
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

QuietConsole::QuietConsole(int fd) : fd_(fd) {
  HANDLE h = HandleOf(fd);
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) {
    error_ = "cannot read the console mode";
    // Tells the destructor that nothing was saved and no handler was added.
    fd_ = -1;
    return;
  }
  // Saved before the handler is added, since it runs on another thread and may fire at once.
  g_console = h;
  g_saved_mode = mode;
  ::SetConsoleCtrlHandler(RestoreAndExit, TRUE);
  const DWORD quiet = (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
  if (!::SetConsoleMode(h, quiet)) error_ = "cannot switch the console echo off";
}

QuietConsole::~QuietConsole() {
  if (fd_ < 0) return;
  if (!error_) ::SetConsoleMode(g_console, g_saved_mode);
  ::SetConsoleCtrlHandler(RestoreAndExit, FALSE);
  g_console = INVALID_HANDLE_VALUE;
}

}  // namespace sdk::platform
