// NamedMutex: a mutex shared by every thread and process that opens the same
// name, standing in for CreateMutexW(NULL, FALSE, name).
//
// One object is one handle: within it, acquisition is recursive and owned by
// a thread exactly as Mutex (mutex.h), and its first acquisition also takes an
// exclusive flock on <runtime dir>/<name>.lock. Separate objects, in this or
// another process, exclude each other through that lock. The kernel drops the
// lock when a holder dies, so a crashed holder never blocks the others.
//
// State table (T = calling thread, O = another thread of this object, P =
// another object or process):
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

#include "platform/mutex.h"
#include "platform/result.h"
#include "platform/unique_handle.h"
#include "platform/wait.h"

namespace platform {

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
  explicit NamedMutex(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
  Mutex mutex_;
  std::uint32_t depth_ = 0;  // touched only by the thread that holds mutex_
};

}  // namespace platform

#endif  // BIDI_PLATFORM_NAMED_MUTEX_H
