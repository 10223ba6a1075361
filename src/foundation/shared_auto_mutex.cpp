// Exclusive and shared holds of SharedAutoMutex.
#include "foundation/shared_auto_mutex.h"

#include "platform/thread.h"

void SharedAutoMutex::Lock() {
  const std::uint32_t self = platform::CurrentThreadId();
  if (owner_.load(std::memory_order_acquire) != self) mutex_.lock();
  owner_.store(self, std::memory_order_release);
}

void SharedAutoMutex::Unlock() {
  std::uint32_t expected = platform::CurrentThreadId();
  // Only the holder clears the owner: a stray Unlock must not free it.
  if (!owner_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
  mutex_.unlock();
}

// Only the exclusive holder itself can find its own id in owner_: for any
// other thread the test fails whatever holds the mutex.
void SharedAutoMutex::LockShared() {
  if (owner_.load(std::memory_order_acquire) == platform::CurrentThreadId()) return;
  mutex_.lock_shared();
}

void SharedAutoMutex::UnlockShared() {
  if (owner_.load(std::memory_order_acquire) == platform::CurrentThreadId()) return;
  mutex_.unlock_shared();
}
