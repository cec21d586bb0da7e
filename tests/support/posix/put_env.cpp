/*
 * Sets an environment variable, replacing any old value, or removes it when there is none.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

namespace support {

void ScopedEnv::Put(const std::string& name, const Value& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace support
