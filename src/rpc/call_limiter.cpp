// The bound on calls running at once.
#include "rpc/call_limiter.h"

#include <algorithm>

namespace rpc {

// Counts running calls under one mutex: Acquire blocks while the count is at the limit, Release
// lowers it and wakes one waiter, and Stop wakes all of them to be turned away.
void CallLimiter::Start(size_t max_calls) {
  platform::CheckedLock lock(mutex_);
  max_ = std::max<size_t>(max_calls, 1);
  stopped_ = false;
}

bool CallLimiter::Acquire() {
  platform::CheckedLock lock(mutex_);
  while (!stopped_ && running_ >= max_) changed_.wait(lock.native());
  if (stopped_) return false;
  ++running_;
  return true;
}

void CallLimiter::Release() {
  {
    platform::CheckedLock lock(mutex_);
    --running_;
  }
  changed_.notify_one();
}

void CallLimiter::Stop() {
  {
    platform::CheckedLock lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace rpc
