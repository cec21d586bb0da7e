#include "sdk/platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace sdk::platform {

std::vector<std::string> StartProcess(int argc, char** argv) {
  // A standard stream that was closed would be taken by the next file
  // opened (the trace file, a socket), and what is written to the stream
  // would land in that file: each closed one is the null device instead.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  // A reader that went away is a write error the output reports, not the
  // end of the process.
  std::signal(SIGPIPE, SIG_IGN);
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::vector<std::string> SystemLocaleNames() { return {}; }

std::tm LocalTime(std::time_t t, long& utc_offset) {
  std::tm local{};
  localtime_r(&t, &local);
  utc_offset = local.tm_gmtoff;
  return local;
}

}  // namespace sdk::platform
