#pragma once

// The reader/writer lock that the threads of this process share a
// repository or a settings store under. It meets the standard's shared
// mutex requirements, so std::shared_lock and std::unique_lock take it.
#include <shared_mutex>

namespace sdk::platform {

#ifdef _WIN32
// Windows: the system's slim reader/writer lock, which needs no set-up and
// cannot fail. mingw's std::shared_mutex is a winpthreads rwlock that is set
// up by its first lock call: threads whose first calls meet get EINVAL, which
// std::shared_mutex drops, so they go on without the lock, and their unlock
// then releases the hold of the thread that has it. From then on the lock
// excludes nobody, for as long as it lives.
class SharedMutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

 private:
  void* srw_ = nullptr;  // an SRWLOCK: one pointer, null while nobody holds it
};
#else
using SharedMutex = std::shared_mutex;
#endif

}  // namespace sdk::platform
