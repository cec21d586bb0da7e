#pragma once

#include <string>

namespace stress {

// The pad stored with version i of the stress file: 1 to 64 KiB of one
// letter, so that a torn or mixed file cannot pass for a whole version.
inline std::string PadFor(long i) {
  return std::string(1 + static_cast<size_t>(i * 7919 % 65536), static_cast<char>('a' + i % 26));
}

}  // namespace stress
