// Mutex: a recursive mutex that records its owner thread, as an unnamed
// Windows mutex (CreateMutexW(NULL, FALSE, NULL)) behaves.
//
// State table (T = calling thread, O = another thread):
//   operation        | free            | owned by T (count n) | owned by O
//   Lock(timeout)    | owned by T, 1   | count n+1            | blocks up to timeout;
//                    |                 |                      | kTimeout leaves it unchanged
//   Unlock()         | false, no-op    | count n-1; free at 0 | false, no-op
// A zero or negative time-out only polls; kInfinite never times out.
// Left out on purpose: abandonment (an owner thread that ends while holding
// the mutex keeps it held) and any fairness guarantee.
// Memory: everything written by a thread before its final Unlock is visible
// to the next thread whose Lock returns kAcquired. The mutex must not be
// destroyed while held or waited on.
#ifndef BIDI_PLATFORM_MUTEX_H
#define BIDI_PLATFORM_MUTEX_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/wait.h"

namespace platform {

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  /// Acquires (or re-enters) the mutex; kTimeout when \p timeout passed first.
  [[nodiscard]] WaitResult Lock(Milliseconds timeout = kInfinite);
  /// Releases one acquisition. False (and nothing changes) when the calling
  /// thread does not own the mutex.
  bool Unlock();
  /// True when the calling thread owns the mutex.
  bool HeldByCurrentThread() const;

 private:
  mutable std::mutex state_mutex_;
  std::condition_variable released_;
  std::uint32_t owner_ = 0;  // guarded by state_mutex_; 0 = free
  std::uint32_t count_ = 0;  // guarded by state_mutex_
};

}  // namespace platform

#endif  // BIDI_PLATFORM_MUTEX_H
