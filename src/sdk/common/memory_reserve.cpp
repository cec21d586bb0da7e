#include "sdk/common/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace sdk::common {
namespace {

std::atomic<void*> reserve{nullptr};

void GiveBackAndFail() {
  // Another thread may be here at the same time: one of them frees it.
  if (void* kept = reserve.exchange(nullptr)) std::free(kept);
  throw std::bad_alloc();
}

}  // namespace

void KeepMemoryInReserve(std::size_t bytes) {
  if (void* kept = std::malloc(bytes)) {
    if (void* old = reserve.exchange(kept)) std::free(old);
  }
  std::set_new_handler(GiveBackAndFail);
}

}  // namespace sdk::common
