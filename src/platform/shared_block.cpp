// The 12-byte shared block on a mapped file in the runtime directory.
#include "platform/shared_block.h"

#include <atomic>
#include <cassert>

#include "platform/file_lock.h"
#include "platform/runtime_dir.h"
#include "platform/unix.h"

namespace platform {

static Result<UniqueMapping> MapBlock(int fd) {
  void* address =
      ::mmap(nullptr, SharedBlock::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) return LastError();
  return UniqueMapping(Mapping{address, SharedBlock::kSize});
}

Result<SharedBlock> SharedBlock::Open(std::string_view name) {
  Result<std::string> init_path = RuntimeObjectPath(name, ".shm.init");
  Result<std::string> path = RuntimeObjectPath(name, ".shm");
  if (!init_path || !path) return init_path ? path.error() : init_path.error();
  Result<UniqueFd> init = OpenRuntimeFile(*init_path);
  if (!init) return init.error();
  // Held until this function returns, so no other opener is between its own
  // steps: the exclusive probe below fails only while a live holder exists.
  if (LockFile(init->get(), LockKind::kExclusive, kInfinite) != WaitResult::kAcquired) {
    return Error::kIo;
  }
  Result<UniqueFd> fd = OpenRuntimeFile(*path);
  if (!fd) return fd.error();
  const bool created =
      LockFile(fd->get(), LockKind::kExclusive, Milliseconds(0)) == WaitResult::kAcquired;
  if (created && ::ftruncate(fd->get(), kSize) != 0) return LastError();
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return LastError();
  // A shorter file would fault on access (SIGBUS) instead of failing here.
  if (static_cast<std::uint64_t>(st.st_size) < kSize) return Error::kBadFormat;
  Result<UniqueMapping> mapping = MapBlock(fd->get());
  if (!mapping) return mapping.error();
  // flock turns an exclusive lock into a shared one non-atomically; the
  // .init lock covers the gap.
  if (LockFile(fd->get(), LockKind::kShared, Milliseconds(0)) != WaitResult::kAcquired) {
    return Error::kIo;
  }
  SharedBlock block(std::move(*fd), std::move(*mapping), created);
  if (created) {
    for (std::size_t i = 0; i < kWords; ++i) block.Store(i, 0);
  }
  return block;
}

std::uint32_t* SharedBlock::Word(std::size_t index) const {
  assert(index < kWords && "SharedBlock word out of range");
  return static_cast<std::uint32_t*>(mapping_.get().address) + index;
}

std::uint32_t SharedBlock::Load(std::size_t index) const {
  return std::atomic_ref<std::uint32_t>(*Word(index)).load(std::memory_order_relaxed);
}

void SharedBlock::Store(std::size_t index, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(*Word(index)).store(value, std::memory_order_relaxed);
}

}  // namespace platform
