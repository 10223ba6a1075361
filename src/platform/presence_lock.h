// PresenceLock: a lock file that any number of processes hold together to say
// "I am here", and that tells anyone else whether somebody still is.
//
// Holding takes a shared flock on <runtime dir>/<name>.lock; the probe tries
// an exclusive one without waiting and lets it go at once. The kernel drops a
// holder's flock when the holder dies, so presence never outlives its holder.
// Each object is one holder (its own open file), also within one process.
#ifndef BIDI_PLATFORM_PRESENCE_LOCK_H
#define BIDI_PLATFORM_PRESENCE_LOCK_H

#include <string_view>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

class PresenceLock {
 public:
  /// Opens (creating, never through a symlink) the lock file of \p name (see
  /// RuntimeObjectPath for what names may be). Fails with the runtime
  /// directory's or the lock file's error.
  static Result<PresenceLock> Open(std::string_view name);

  /// Takes this object's shared hold; waits only while a probe runs. Holding
  /// twice is harmless. False when the system refuses the lock.
  bool Hold();
  /// Gives this object's hold up (harmless when not held).
  void Release();
  /// True when no holder exists in any process. Only for an object that does
  /// not hold: flock would turn its own hold into the probe's.
  bool Unheld();

 private:
  explicit PresenceLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_PRESENCE_LOCK_H
