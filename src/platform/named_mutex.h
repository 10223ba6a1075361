// NamedMutex: a mutex shared by every thread and process that opens the same
// name, standing in for CreateMutexW(NULL, FALSE, name).
//
// Within a process every object opened with one name shares one lock state:
// acquisition is recursive and owned by a thread exactly as Mutex (mutex.h),
// and the first acquisition also takes an exclusive flock on
// <runtime dir>/<name>.lock, which keeps other processes out. The kernel drops
// the flock when a holder dies, so a crashed holder never blocks the others.
//
// State table (T = calling thread, O = another thread, P = another process):
//   operation        | free           | held by T (n) | held by O or P
//   Lock(timeout)    | held by T, 1   | n+1           | waits up to timeout; kTimeout
//   Unlock()         | false, no-op   | n-1; free at 0| false, no-op
// A zero or negative time-out only polls; kInfinite never times out; kFailed
// when the system refuses the file lock. Left out on purpose: the
// "abandoned" result (a dead holder's lock is simply free again). Waiting for
// another process is polled every few milliseconds.
#ifndef BIDI_PLATFORM_NAMED_MUTEX_H
#define BIDI_PLATFORM_NAMED_MUTEX_H

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/result.h"
#include "platform/wait.h"

namespace platform {

struct NamedMutexState;  // private to named_mutex.cpp

class NamedMutex {
 public:
  /// Opens the mutex \p name (see RuntimeObjectPath for what names may be).
  /// Fails with the runtime directory's or the lock file's error.
  static Result<std::unique_ptr<NamedMutex>> Open(std::string_view name);

  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  /// Must not be destroyed while held or waited on.
  ~NamedMutex() = default;

  /// Acquires (or re-enters) the mutex; see the table.
  [[nodiscard]] WaitResult Lock(Milliseconds timeout = kInfinite);
  /// Releases one acquisition; false when the calling thread is not the owner.
  bool Unlock();

 private:
  explicit NamedMutex(std::shared_ptr<NamedMutexState> state) : state_(std::move(state)) {}

  std::shared_ptr<NamedMutexState> state_;  // shared by this process's objects of one name
};

}  // namespace platform

#endif  // BIDI_PLATFORM_NAMED_MUTEX_H
