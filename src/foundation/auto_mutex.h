// AutoMutex, a mutex that remembers which thread took it last, and AutoLock,
// its scoped acquisition. Every lock of a connection, configuration, soup
// and of the server is one of these.
//
// Acquisition is NOT counted: a thread that already holds the mutex passes a
// second Lock without waiting, and its first Unlock frees the mutex. Code
// that nests acquisitions of one mutex holds it only up to the inner release.
//
// State table (T = calling thread, O = another thread):
//   operation | free                 | held by T             | held by O
//   Lock()    | held by T            | unchanged, no wait    | waits (no time-out)
//   Unlock()  | no-op                | free                  | no-op (cannot steal)
// A named AutoMutex is shared by every process that names it (the server
// instance mutex); an unnamed one is private to its object.
// Memory: what a thread wrote before Unlock is visible to the next thread
// whose Lock returns. Destroy only when no thread holds or waits.
#ifndef BIDI_FOUNDATION_AUTO_MUTEX_H
#define BIDI_FOUNDATION_AUTO_MUTEX_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/named_mutex.h"
#include "platform/thread_annotations.h"

class CAPABILITY("mutex") AutoMutex {
 public:
  /// An unnamed mutex.
  AutoMutex() = default;
  /// The mutex \p name shared between processes (a null name gives an
  /// unnamed one). If the named object cannot be opened (runtime directory
  /// refused, bad name), the mutex still excludes the threads of this
  /// process but not other processes; IsShared() tells.
  explicit AutoMutex(const char16_t* name);
  ~AutoMutex() = default;
  AutoMutex(const AutoMutex&) = delete;
  AutoMutex& operator=(const AutoMutex&) = delete;

  /// Acquires the mutex unless the calling thread is already its owner.
  void Lock() ACQUIRE();
  /// Frees the mutex when the calling thread owns it; otherwise does nothing.
  void Unlock() RELEASE();
  /// True when the mutex is shared with other processes.
  bool IsShared() const { return named_ != nullptr; }

 private:
  // Used when named_ is null. Taken once per holding: re-entry and the
  // owner check are this class's own, so a plain mutex suffices.
  std::mutex mutex_;
  std::unique_ptr<platform::NamedMutex> named_;
  // Thread id of the holder, 0 when free; read and written only atomically.
  std::atomic<std::uint32_t> owner_{0};
};

/// Locks an AutoMutex for the lifetime of the object, with AutoMutex's
/// uncounted re-entry: an AutoLock taken inside another on the same mutex
/// and thread frees the mutex when the inner one ends.
class SCOPED_CAPABILITY AutoLock {
 public:
  explicit AutoLock(AutoMutex& mutex) ACQUIRE(mutex) : mutex_(&mutex) { mutex_->Lock(); }
  ~AutoLock() RELEASE() { mutex_->Unlock(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  AutoMutex* mutex_;
};

#endif  // BIDI_FOUNDATION_AUTO_MUTEX_H
