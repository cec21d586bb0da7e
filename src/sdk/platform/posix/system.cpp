#include "sdk/platform/posix/system.h"

#include "sdk/platform/process.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

#include <cerrno>
#include <ctime>

namespace sdk::platform {

std::string_view OSName() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "linux";
#endif
}

double StrtodInCLocale(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, end, c_locale);
}

namespace posix {

int SyncToDisk(int fd) {
#if defined(__APPLE__)
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd) == 0 ? 0 : errno;
}

void TakePendingSignal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
#if defined(__APPLE__)
  // No sigtimedwait here: sigwait, which returns at once for a pending
  // signal. Should the system raise a write's SIGPIPE for the process
  // rather than the thread, another thread could take it between the check
  // and the wait only by waiting for it too or unblocking it; the writers
  // that hold it (the trace's) take turns under the trace's lock.
  sigset_t pending;
  int taken = 0;
  if (sigpending(&pending) == 0 && sigismember(&pending, signal) == 1) sigwait(&set, &taken);
#else
  const timespec now{};
  sigtimedwait(&set, nullptr, &now);
#endif
}

SystemLibrary Libcurl() {
#if defined(__APPLE__)
  return {"/usr/lib/libcurl.4.dylib", ""};
#else
  return {"libcurl.so.4", "libcurl4"};
#endif
}

bool RepeatedConnectAnswersMadeConnection() {
#if defined(__linux__)
  return true;
#else
  return false;
#endif
}

int NewNonBlockingSocket(int family, int type, int protocol) {
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
  return ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
#else
  const int fd = ::socket(family, type, protocol);
  if (fd < 0) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
#endif
}

}  // namespace posix
}  // namespace sdk::platform
