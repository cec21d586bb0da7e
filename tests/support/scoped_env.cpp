#include "support/scoped_env.h"

#include <stdlib.h>

namespace support {
namespace {

void Put(const std::string& name, const ScopedEnv::Value& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnv& ScopedEnv::Set(std::string name, Value value) {
  const char* old = ::getenv(name.c_str());
  saved_.emplace_back(name, old ? Value(old) : std::nullopt);
  Put(name, value);
  return *this;
}

void ScopedEnv::Restore() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->first, it->second);
  saved_.clear();
}

}  // namespace support
