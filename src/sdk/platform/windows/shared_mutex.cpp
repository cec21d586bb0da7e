#include "sdk/platform/shared_mutex.h"

#include <windows.h>

namespace sdk::platform {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && alignof(SRWLOCK) == alignof(void*));

PSRWLOCK Srw(void*& storage) { return reinterpret_cast<PSRWLOCK>(&storage); }

}  // namespace

void SharedMutex::lock() { ::AcquireSRWLockExclusive(Srw(srw_)); }
bool SharedMutex::try_lock() { return ::TryAcquireSRWLockExclusive(Srw(srw_)) != 0; }
void SharedMutex::unlock() { ::ReleaseSRWLockExclusive(Srw(srw_)); }
void SharedMutex::lock_shared() { ::AcquireSRWLockShared(Srw(srw_)); }
bool SharedMutex::try_lock_shared() { return ::TryAcquireSRWLockShared(Srw(srw_)) != 0; }
void SharedMutex::unlock_shared() { ::ReleaseSRWLockShared(Srw(srw_)); }

}  // namespace sdk::platform
