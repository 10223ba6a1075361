#include "platform/named_mutex.h"

#include "platform/file_lock.h"

namespace platform {

Result<std::unique_ptr<NamedMutex>> NamedMutex::Open(std::string_view name) {
  Result<UniqueFd> fd = OpenRuntimeFile(name, ".lock");
  if (!fd) return fd.error();
  return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(*fd)));
}

WaitResult NamedMutex::Lock(Milliseconds timeout) {
  const Deadline deadline(timeout);
  WaitResult result = mutex_.Lock(timeout);
  if (result != WaitResult::kAcquired) return result;
  if (depth_ == 0) {
    // A flock alone would let two threads sharing this descriptor in together;
    // mutex_ keeps them apart, the flock keeps other descriptors out.
    result = LockFile(fd_.get(), LockKind::kExclusive, deadline.remaining());
    if (result != WaitResult::kAcquired) {
      mutex_.Unlock();
      return result;
    }
  }
  ++depth_;
  return WaitResult::kAcquired;
}

bool NamedMutex::Unlock() {
  if (!mutex_.HeldByCurrentThread()) return false;
  if (--depth_ == 0) UnlockFile(fd_.get());
  return mutex_.Unlock();
}

}  // namespace platform
