#pragma once

#include <cstddef>

namespace sdk::common {

// What a command that ran out of memory says.
inline constexpr const char* kOutOfMemoryText =
    "out of memory: the command needs more memory than it may have";

// How much memory KeepMemoryInReserve sets aside by default.
inline constexpr std::size_t kMemoryReserveBytes = 16 << 20;

// Sets aside `bytes` of address space (not touched, so not resident) and
// makes the first allocation that fails afterwards give it back before it
// throws std::bad_alloc. The JSON library's values allocate while they are
// destroyed, so without room left the unwinding that follows a failed
// allocation would end the process instead of reaching a handler. Later
// failures throw at once. Call once, at the start of the process.
void KeepMemoryInReserve(std::size_t bytes = kMemoryReserveBytes);

}  // namespace sdk::common
