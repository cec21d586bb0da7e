/*
 * Saves each variable's old value before changing it, so undoing backwards returns a name set
 * twice to its first value.
 */
#include "support/scoped_env.h"

#include "sdk/platform/process.h"

namespace support {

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
