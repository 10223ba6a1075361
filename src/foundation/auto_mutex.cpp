// Lock and Unlock of AutoMutex.
#include "foundation/auto_mutex.h"

#include "platform/thread.h"

void AutoMutex::Lock() {
  const std::uint32_t self = platform::CurrentThreadId();
  if (owner_.load(std::memory_order_acquire) != self) (void)mutex_.Lock();
  owner_.store(self, std::memory_order_release);
}

void AutoMutex::Unlock() {
  std::uint32_t expected = platform::CurrentThreadId();
  // Only the owner clears the owner field: a stray Unlock from another thread
  // must not make the holder's next Lock block on its own mutex.
  if (!owner_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
  (void)mutex_.Unlock();
}
