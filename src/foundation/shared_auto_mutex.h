// SharedAutoMutex, a reader/writer lock whose exclusive side behaves as an
// AutoMutex, and SharedAutoLock, its scoped shared hold. A configuration is
// guarded by one: building it and applying device lists to it hold it
// exclusively, reading settings texts from it holds it shared, so readers
// of one configuration run side by side.
//
// State table (T = calling thread, O = another thread):
//   operation      | free          | shared by others | held by T          | held by O
//   Lock()         | held by T     | waits            | unchanged, no wait | waits
//   Unlock()       | no-op         | no-op            | free               | no-op
//   LockShared()   | shared by T   | shared by T too  | unchanged, no wait | waits
//   UnlockShared() | ends T's hold | ends T's hold    | no-op              | ends T's hold
// As with AutoMutex, exclusive re-entry is not counted: a thread's first
// Unlock frees the mutex. A shared hold taken by the exclusive holder is a
// pass-through and its UnlockShared does nothing. A thread holding the mutex
// shared must not ask for it again, shared or exclusively (no upgrade).
// Memory: what an exclusive holder wrote before Unlock is visible to every
// later holder. Destroy only when no thread holds or waits.
#ifndef BIDI_FOUNDATION_SHARED_AUTO_MUTEX_H
#define BIDI_FOUNDATION_SHARED_AUTO_MUTEX_H

#include <atomic>
#include <cstdint>
#include <shared_mutex>

#include "platform/thread_annotations.h"

class CAPABILITY("mutex") SharedAutoMutex {
 public:
  SharedAutoMutex() = default;
  SharedAutoMutex(const SharedAutoMutex&) = delete;
  SharedAutoMutex& operator=(const SharedAutoMutex&) = delete;

  /// Acquires the mutex exclusively unless the calling thread already does.
  void Lock() ACQUIRE();
  /// Frees the mutex when the calling thread holds it exclusively.
  void Unlock() RELEASE();
  /// Acquires a shared hold; passes without one for the exclusive holder.
  void LockShared() ACQUIRE_SHARED();
  /// Ends the calling thread's shared hold; nothing for the exclusive holder.
  void UnlockShared() RELEASE_SHARED();

 private:
  std::shared_mutex mutex_;
  // Thread id of the exclusive holder, 0 when none; read and written only
  // atomically.
  std::atomic<std::uint32_t> owner_{0};
};

/// Holds a SharedAutoMutex shared for the lifetime of the object.
class SCOPED_CAPABILITY SharedAutoLock {
 public:
  explicit SharedAutoLock(SharedAutoMutex& mutex) ACQUIRE_SHARED(mutex) : mutex_(&mutex) { mutex_->LockShared(); }
  ~SharedAutoLock() RELEASE() { mutex_->UnlockShared(); }
  SharedAutoLock(const SharedAutoLock&) = delete;
  SharedAutoLock& operator=(const SharedAutoLock&) = delete;

 private:
  SharedAutoMutex* mutex_;
};

#endif  // BIDI_FOUNDATION_SHARED_AUTO_MUTEX_H
