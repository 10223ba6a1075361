// Syncher<T>: the holder of one T whose users hold the holder's mutex while
// they use the object. Used for the configuration manager, each
// configuration and the OEM manager.
#ifndef BIDI_FOUNDATION_SYNCHER_H
#define BIDI_FOUNDATION_SYNCHER_H

#include <memory>
#include <new>
#include <utility>

#include "foundation/auto_mutex.h"
#include "foundation/one_time.h"

template <typename T>
class Syncher {
 public:
  /// Takes ownership of \p instance, which may be null (construction failed);
  /// such a holder is inert.
  explicit Syncher(T* instance) : instance_(instance) {}

  /// Allocates T from \p args (without throwing on allocation failure: the
  /// holder is then inert). For the in-place construction of Global.
  template <typename... Args>
  explicit Syncher(std::in_place_t, Args&&... args)
      : Syncher(new (std::nothrow) T(std::forward<Args>(args)...)) {}

  ~Syncher() = default;
  Syncher(const Syncher&) = delete;
  Syncher& operator=(const Syncher&) = delete;

  /// The process-wide holder of a T, built once from \p args by the first
  /// call (see OneTime); never null, though its instance may be.
  template <typename... Args>
  static Syncher* Global(Args&&... args) {
    return OneTime<Syncher>::Get(std::in_place, std::forward<Args>(args)...);
  }

  /// Locks the holder's AutoMutex (waiting for the current user) and returns
  /// the object; null, without locking, for an inert holder. The AutoMutex
  /// rules apply: a second Get on the same thread does not wait, and the
  /// first Release frees the object.
  // The lock is taken only for a live holder, which the analysis cannot follow.
  T* Get() NO_THREAD_SAFETY_ANALYSIS {
    if (!instance_) return nullptr;
    lock_.Lock();
    return instance_.get();
  }

  /// Ends a use begun by Get. Does nothing for an inert holder or a thread
  /// that does not hold the object.
  void Release() NO_THREAD_SAFETY_ANALYSIS {
    if (instance_) lock_.Unlock();
  }

  /// The object without locking, or null; for users whose object guards
  /// itself.
  T* Instance() const { return instance_.get(); }

 private:
  std::unique_ptr<T> instance_;
  AutoMutex lock_;
};

#endif  // BIDI_FOUNDATION_SYNCHER_H
