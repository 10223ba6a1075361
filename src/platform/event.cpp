// Manual- and auto-reset events and their waits.
#include "platform/event.h"

namespace platform {

// Keeps the signal as a flag under a mutex, so a Set that comes before the Wait is still seen.
void Event::Set() {
  std::lock_guard<std::mutex> lock(mutex_);
  signaled_ = true;
  if (manual_) {
    signal_.notify_all();
  } else {
    signal_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signaled_ = false;
}

WaitResult Event::Wait(Milliseconds timeout) {
  const Deadline deadline(timeout);
  std::unique_lock<std::mutex> lock(mutex_);
  auto signaled = [this] { return signaled_; };
  if (!WaitUntil(signal_, lock, deadline, signaled)) return WaitResult::kTimeout;
  // Cleared under the lock that saw it set, so two waiters cannot both take one Set.
  if (!manual_) signaled_ = false;
  return WaitResult::kAcquired;
}

}  // namespace platform
