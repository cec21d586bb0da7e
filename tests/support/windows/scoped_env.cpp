// Environment changes of the tests, on Windows: through the wide-character
// environment, which the program reads.
#include "support/scoped_env.h"

#include "sdk/platform/process.h"
#include "sdk/platform/windows/wide.h"

#include <stdlib.h>

namespace support {
namespace {

void Put(const std::string& name, const ScopedEnv::Value& value) {
  using sdk::platform::windows::Widen;
  // An empty value removes the variable on Windows.
  ::_wputenv_s(Widen(name).c_str(), value ? Widen(*value).c_str() : L"");
}

}  // namespace

ScopedEnv& ScopedEnv::Set(std::string name, Value value) {
  saved_.emplace_back(name, sdk::platform::GetEnv(name));
  Put(name, value);
  return *this;
}

void ScopedEnv::Restore() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->first, it->second);
  saved_.clear();
}

}  // namespace support
