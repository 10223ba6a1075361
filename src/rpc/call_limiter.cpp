// The bound on calls running at once.
#include "rpc/call_limiter.h"

#include <algorithm>

namespace rpc {

void CallLimiter::Start(size_t max_calls) {
  std::lock_guard lock(mutex_);
  max_ = std::max<size_t>(max_calls, 1);
  stopped_ = false;
}

bool CallLimiter::Acquire() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || running_ < max_; });
  if (stopped_) return false;
  ++running_;
  return true;
}

void CallLimiter::Release() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  changed_.notify_one();
}

void CallLimiter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace rpc
