// Bounds the number of calls that run at once; further calls wait for a
// free slot rather than being refused.
#ifndef BIDI_RPC_CALL_LIMITER_H
#define BIDI_RPC_CALL_LIMITER_H

#include <condition_variable>
#include <cstddef>

#include "platform/checked_mutex.h"

namespace rpc {

/// Thread-safe counting gate with a stop state.
class CallLimiter {
 public:
  /// Opens the gate for \p max_calls (at least 1) concurrent calls.
  void Start(size_t max_calls);
  /// Waits for a slot. False once Stop() was called: the call must not run.
  [[nodiscard]] bool Acquire();
  void Release();
  /// Refuses new calls and wakes every waiter; running calls keep their slots.
  void Stop();

 private:
  platform::CheckedMutex mutex_;
  std::condition_variable changed_;
  size_t max_ GUARDED_BY(mutex_) = 0;
  size_t running_ GUARDED_BY(mutex_) = 0;
  bool stopped_ GUARDED_BY(mutex_) = true;
};

}  // namespace rpc

#endif
