// The same on every system built for: GCC and Clang, on Linux, macOS and
// Windows (mingw-w64), all encode names by the Itanium C++ ABI, whose
// runtime decodes them.
#include "sdk/platform/type_name.h"

#include <cstdlib>
#include <cxxabi.h>

namespace sdk::platform {

std::string TypeName(const std::type_info& type) {
  const char* encoded = type.name();
  int status = 0;
  char* readable = abi::__cxa_demangle(encoded, nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : encoded;
  std::free(readable);
  // LLVM's library keeps its names in an inline namespace.
  for (size_t at = out.find("std::__1::"); at != std::string::npos; at = out.find("std::__1::", at))
    out.erase(at + 5, 5);
  return out;
}

}  // namespace sdk::platform
