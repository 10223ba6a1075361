// CheckedMutex, a plain (non-recursive) mutex that clang's thread-safety
// analysis knows as a capability, and CheckedLock, its scoped hold. Members
// it guards are marked GUARDED_BY, so the clang build proves every access
// holds it.
//
// A condition-variable wait takes the lock's native() std::unique_lock (as
// platform::WaitUntil does); write the wait as a loop in the locked function
// rather than with a predicate lambda, which the analysis sees as a function
// of its own that holds nothing.
#ifndef BIDI_PLATFORM_CHECKED_MUTEX_H
#define BIDI_PLATFORM_CHECKED_MUTEX_H

#include <mutex>

#include "platform/thread_annotations.h"

namespace platform {

class CAPABILITY("mutex") CheckedMutex {
 public:
  CheckedMutex() = default;
  CheckedMutex(const CheckedMutex&) = delete;
  CheckedMutex& operator=(const CheckedMutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  /// The mutex itself, for CheckedLock.
  std::mutex& native() { return mutex_; }

 private:
  std::mutex mutex_;
};

/// Holds a CheckedMutex for the lifetime of the object.
class SCOPED_CAPABILITY CheckedLock {
 public:
  explicit CheckedLock(CheckedMutex& mutex) ACQUIRE(mutex) : lock_(mutex.native()) {}
  ~CheckedLock() RELEASE() = default;
  CheckedLock(const CheckedLock&) = delete;
  CheckedLock& operator=(const CheckedLock&) = delete;

  /// For std::condition_variable waits, which release and retake the mutex
  /// inside; the mutex is held again when they return.
  std::unique_lock<std::mutex>& native() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_CHECKED_MUTEX_H
