// A stream over a memory block the caller owns: the bytes of a module
// resource are read through it.
#ifndef BIDI_PPD_MEM_IO_H
#define BIDI_PPD_MEM_IO_H

#include <cstdint>

#include "ppd/base_io.h"

namespace PPDParser {

/// Reads a block that outlives the stream. Open (state 0, status 0) when the
/// block address is not null, else closed with status 1.
class CMemIO : public CBaseIO {
 public:
  CMemIO(const void* block, std::uint32_t size);

  /// Exposes the block from its read position to line reading and marks the end.
  bool Refill() override;
  /// Positions the block read position and consumed count at `offset`; fails
  /// (status 7) when `offset` is at or past the block size, status 4 when closed.
  bool Seek(std::uint32_t offset) override;
  /// Copies up to `count` bytes from the block read position. Fewer than
  /// asked sets the end flag and is true only if any byte was copied.
  bool Read(void* buffer, std::uint32_t count, std::uint32_t* outCount) override;

 private:
  const char* m_pBlock;
  std::uint32_t m_nSize;
  std::uint32_t m_nBlockPos = 0;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_MEM_IO_H
