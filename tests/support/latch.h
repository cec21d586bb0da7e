#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace support {

// A gate that one side opens once and the other waits on, for tests that
// wait for an event rather than for time to pass. Waits are bounded, so a
// fault that keeps the event from happening fails the test instead of
// hanging it.
class Latch {
 public:
  void Open() {
    {
      std::lock_guard lock(mu_);
      open_ = true;
    }
    cv_.notify_all();
  }

  // Whether the latch was open, or opened within `limit`.
  [[nodiscard]] bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

// How long a test waits for an event that a sound run makes happen at once.
inline constexpr std::chrono::milliseconds kEventWait{10000};

}  // namespace support
