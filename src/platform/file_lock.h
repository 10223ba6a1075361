// Private to src/platform: flock helpers shared by the named mutex and the
// named shared block, and the opener of their files in the runtime directory.
#ifndef BIDI_PLATFORM_FILE_LOCK_H
#define BIDI_PLATFORM_FILE_LOCK_H

#include <string>

#include "platform/result.h"
#include "platform/unique_handle.h"
#include "platform/wait.h"

namespace platform {

/// Opens (creating, mode 0600, never through a symlink) the regular file
/// \p path (from RuntimeObjectPath) for reading and writing.
Result<UniqueFd> OpenRuntimeFile(const std::string& path);

/// Kinds of flock.
enum class LockKind { kShared, kExclusive };

/// Takes a flock of \p kind on \p fd, waiting up to \p timeout (polled for a
/// finite time-out, since flock itself cannot time out).
WaitResult LockFile(int fd, LockKind kind, Milliseconds timeout);

/// Releases the flock on \p fd.
void UnlockFile(int fd);

}  // namespace platform

#endif  // BIDI_PLATFORM_FILE_LOCK_H
