// flock helpers of the named mutex and the presence lock.
#include "platform/file_lock.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/unix.h"

namespace platform {

Result<UniqueFd> OpenRuntimeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return LastError();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return Error::kUnsafe;
  return fd;
}

WaitResult LockFile(int fd, LockKind kind, Milliseconds timeout) {
  const int operation = kind == LockKind::kShared ? LOCK_SH : LOCK_EX;
  const Deadline deadline(timeout);
  for (;;) {
    int flags = deadline.infinite() ? operation : operation | LOCK_NB;
    if (::flock(fd, flags) == 0) return WaitResult::kAcquired;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return WaitResult::kFailed;
    if (deadline.passed()) return WaitResult::kTimeout;
    // The holder may be another process; there is nothing to wait on but time.
    Sleep(std::min(deadline.remaining(), Milliseconds(2)));
  }
}

void UnlockFile(int fd) { ::flock(fd, LOCK_UN); }

}  // namespace platform
