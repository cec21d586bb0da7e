// Through the wide-character environment, which the program reads.
#include "support/scoped_env.h"

#include "sdk/platform/windows/wide.h"

#include <stdlib.h>

namespace support {

void ScopedEnv::Put(const std::string& name, const Value& value) {
  using sdk::platform::windows::Widen;
  // An empty value removes the variable on Windows.
  ::_wputenv_s(Widen(name).c_str(), value ? Widen(*value).c_str() : L"");
}

}  // namespace support
