// The writer's hold as a value, the same on every system; what it holds
// (a locked descriptor, a named mutex) and how it lets go are the system's.
#include "sdk/platform/files.h"

#include <utility>

namespace sdk::platform {

WriteLock::~WriteLock() { Release(); }
WriteLock::WriteLock(WriteLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}
bool WriteLock::Held() const { return handle_ != -1; }

}  // namespace sdk::platform
