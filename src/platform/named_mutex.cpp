// Named mutexes on lock files in the runtime directory.
#include "platform/named_mutex.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/file_lock.h"
#include "platform/mutex.h"
#include "platform/runtime_dir.h"
#include "platform/unique_handle.h"

namespace platform {

struct NamedMutexState {
  UniqueFd fd;
  Mutex mutex;
  std::uint32_t depth = 0;  // touched only by the thread that holds mutex
};

// One State per lock file path in this process, so that threads (and objects)
// of one process are kept apart by a real in-process mutex: a flock would not
// separate threads that share its descriptor.
static std::shared_ptr<NamedMutexState> SharedState(const std::string& path, UniqueFd& fd) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<NamedMutexState>>* registry =
      new std::map<std::string, std::weak_ptr<NamedMutexState>>();  // never destroyed
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::erase_if(*registry, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<NamedMutexState>& slot = (*registry)[path];
  if (std::shared_ptr<NamedMutexState> existing = slot.lock()) return existing;
  auto state = std::make_shared<NamedMutexState>();
  state->fd = std::move(fd);
  slot = state;
  return state;
}

Result<std::unique_ptr<NamedMutex>> NamedMutex::Open(std::string_view name) {
  Result<std::string> path = RuntimeObjectPath(name, ".lock");
  if (!path) return path.error();
  Result<UniqueFd> fd = OpenRuntimeFile(*path);
  if (!fd) return fd.error();
  return std::unique_ptr<NamedMutex>(new NamedMutex(SharedState(*path, *fd)));
}

WaitResult NamedMutex::Lock(Milliseconds timeout) {
  const Deadline deadline(timeout);
  WaitResult result = state_->mutex.Lock(timeout);
  if (result != WaitResult::kAcquired) return result;
  if (state_->depth == 0) {
    result = LockFile(state_->fd.get(), LockKind::kExclusive, deadline.remaining());
    if (result != WaitResult::kAcquired) {
      state_->mutex.Unlock();
      return result;
    }
  }
  ++state_->depth;
  return WaitResult::kAcquired;
}

bool NamedMutex::Unlock() {
  if (!state_->mutex.HeldByCurrentThread()) return false;
  if (--state_->depth == 0) UnlockFile(state_->fd.get());
  return state_->mutex.Unlock();
}

}  // namespace platform
