// One-time construction of process-wide singletons (the server, the
// configuration manager, the OEM manager): built in place on first use under
// a construction queue lock, destroyed by the exit handlers.
#ifndef BIDI_FOUNDATION_ONE_TIME_H
#define BIDI_FOUNDATION_ONE_TIME_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "foundation/queue_lock.h"

/// The process-wide instance of T; \p Tag tells apart two singletons of one
/// type. All state is constant-initialised static storage.
template <typename T, typename Tag = T>
class OneTime {
 public:
  OneTime() = delete;

  /// The instance, constructed from \p args by the first call (later calls'
  /// arguments are ignored) while concurrent callers wait. Its destruction
  /// is registered with the exit handlers when construction finishes.
  /// Never null. If the constructor throws (only allocation failure may),
  /// nothing is published and the next call tries again.
  /// Must not be called from T's own constructor (it would wait forever) nor
  /// after the instance was destroyed at exit.
  template <typename... Args>
  static T* Get(Args&&... args) {
    if (T* done = published_.load(std::memory_order_acquire)) return done;
    QueueLockScope scope(lock_);
    if ((guard_ & kStarted) == 0) {
      guard_ |= kStarted;
      try {
        object_ = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
      } catch (...) {
        guard_ &= ~kStarted;
        throw;
      }
      std::atexit(&Destroy);
    }
    published_.store(object_, std::memory_order_release);
    return object_;
  }

 private:
  static constexpr std::uint32_t kStarted = 1;

  static void Destroy() { object_->~T(); }

  alignas(T) static inline unsigned char storage_[sizeof(T)];
  static inline T* object_ = nullptr;              // guarded by lock_
  static inline std::uint32_t guard_ = 0;          // guarded by lock_
  static inline std::atomic<T*> published_{nullptr};
  static inline QueueLockWord lock_{nullptr};
};

#endif  // BIDI_FOUNDATION_ONE_TIME_H
