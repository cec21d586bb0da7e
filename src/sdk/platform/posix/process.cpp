#include "sdk/platform/process.h"

#include <cstdlib>

namespace sdk::platform {

std::vector<std::string> StartProcess(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string_view OSName() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "linux";
#endif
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
