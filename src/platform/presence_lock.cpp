// Shared lock files that say a process is alive.
#include "platform/presence_lock.h"

#include <string>

#include "platform/file_lock.h"
#include "platform/runtime_dir.h"

namespace platform {

// A probe holds its exclusive lock only for an instant.
static constexpr Milliseconds kProbeWait{5000};

Result<PresenceLock> PresenceLock::Open(std::string_view name) {
  Result<std::string> path = RuntimeObjectPath(name, ".lock");
  if (!path) return path.error();
  Result<UniqueFd> fd = OpenRuntimeFile(*path);
  if (!fd) return fd.error();
  return PresenceLock(std::move(*fd));
}

bool PresenceLock::Hold() {
  return LockFile(fd_.get(), LockKind::kShared, kProbeWait) == WaitResult::kAcquired;
}

void PresenceLock::Release() { UnlockFile(fd_.get()); }

bool PresenceLock::Unheld() {
  if (LockFile(fd_.get(), LockKind::kExclusive, Milliseconds(0)) != WaitResult::kAcquired)
    return false;
  UnlockFile(fd_.get());
  return true;
}

}  // namespace platform
