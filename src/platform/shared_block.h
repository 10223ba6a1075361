// SharedBlock: a 12-byte block of memory shared by every process that opens
// the same name, standing in for a paging-file-backed named file mapping.
//
// The block is the file <runtime dir>/<name>.shm mapped shared (never
// executable). Every opener keeps a shared flock on it while it lives; the
// opener that can take the lock exclusively without waiting is the creator
// and zeroes the block. So the block "exists" exactly while some live process
// holds it open, and a crashed holder never leaves stale values behind.
// Openings are serialised by an exclusive flock on <name>.shm.init.
// Values are three 32-bit words read and written with relaxed atomic loads
// and stores; ordering between processes needs a NamedMutex.
#ifndef BIDI_PLATFORM_SHARED_BLOCK_H
#define BIDI_PLATFORM_SHARED_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

class SharedBlock {
 public:
  static constexpr std::size_t kWords = 3;
  static constexpr std::size_t kSize = kWords * sizeof(std::uint32_t);

  /// Opens the block \p name, creating it when no live process holds it.
  /// kBadFormat when an existing file is smaller than the block.
  static Result<SharedBlock> Open(std::string_view name);

  /// True when this opening created (and zeroed) the block.
  bool created() const { return created_; }

  /// Word \p index (0..2) of the block. The index must be in range.
  std::uint32_t Load(std::size_t index) const;
  /// Writes word \p index (0..2). The index must be in range.
  void Store(std::size_t index, std::uint32_t value);

 private:
  SharedBlock(UniqueFd fd, UniqueMapping mapping, bool created)
      : fd_(std::move(fd)), mapping_(std::move(mapping)), created_(created) {}
  std::uint32_t* Word(std::size_t index) const;

  UniqueFd fd_;  // holds the shared flock
  UniqueMapping mapping_;
  bool created_;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_SHARED_BLOCK_H
