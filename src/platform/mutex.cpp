// The recursive mutex with an owner thread and timed waits.
#include "platform/mutex.h"

#include "platform/thread.h"

namespace platform {

// Builds recursion and time-outs on a plain std::mutex, held only for bookkeeping: waiting on
// released_ gives it up, so the owner can get in to Unlock.
WaitResult Mutex::Lock(Milliseconds timeout) {
  const std::uint32_t self = CurrentThreadId();
  const Deadline deadline(timeout);
  std::unique_lock<std::mutex> lock(state_mutex_);
  auto available = [&] { return owner_ == 0 || owner_ == self; };
  if (!WaitUntil(released_, lock, deadline, available)) return WaitResult::kTimeout;
  owner_ = self;
  // A second Lock by the owner makes this 2, so the first Unlock frees nothing.
  ++count_;
  return WaitResult::kAcquired;
}

bool Mutex::Unlock() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (owner_ != CurrentThreadId()) return false;
  if (--count_ == 0) {
    owner_ = 0;
    released_.notify_one();
  }
  return true;
}

bool Mutex::HeldByCurrentThread() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return owner_ == CurrentThreadId();
}

}  // namespace platform
