#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace support {

// Runs body(0) .. body(n - 1) on n threads that all wait until every one
// of them has started, so that their first steps meet; returns once all
// have ended.
inline void StartTogether(int n, const std::function<void(int)>& body) {
  std::atomic<int> ready = 0;
  std::atomic<bool> go = false;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (!go) std::this_thread::yield();
      body(t);
    });
  }
  while (ready < n) std::this_thread::yield();
  go = true;
  for (auto& thread : threads) thread.join();
}

}  // namespace support
