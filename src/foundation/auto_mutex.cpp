// Lock and Unlock of AutoMutex.
#include "foundation/auto_mutex.h"

#include <string>

#include "platform/code_page.h"
#include "platform/thread.h"

AutoMutex::AutoMutex(const char16_t* name) {
  if (name == nullptr) return;
  platform::Result<std::string> utf8 = platform::WideToNarrow(platform::kUtf8CodePage, name);
  if (!utf8) return;
  platform::Result<std::unique_ptr<platform::NamedMutex>> opened = platform::NamedMutex::Open(*utf8);
  if (opened) named_ = std::move(*opened);
}

void AutoMutex::Lock() {
  const std::uint32_t self = platform::CurrentThreadId();
  if (owner_.load(std::memory_order_acquire) != self) {
    // A wait the system refuses (kFailed: the file lock of a named mutex)
    // lets the caller in unlocked, as a failed wait always has; Unlock then
    // finds nothing to release.
    if (named_) {
      (void)named_->Lock();
    } else {
      mutex_.lock();
    }
  }
  owner_.store(self, std::memory_order_release);
}

void AutoMutex::Unlock() {
  std::uint32_t expected = platform::CurrentThreadId();
  // Only the owner clears the owner field: a stray Unlock from another thread
  // must not make the holder's next Lock block on its own mutex.
  if (!owner_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
  if (named_) {
    (void)named_->Unlock();
  } else {
    mutex_.unlock();
  }
}
