// Writing and reading the serialised constraint list.
#include "config/constraint_list.h"

#include <algorithm>
#include <limits>

#include "store/little_endian.h"

// Writes the low byte first whatever the host's byte order, so 0x1234 is stored as 34 12.
static void StoreLE16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

static void StoreSlot(uint8_t* bytes, SoupSlotID slot) { StoreLE32(bytes, static_cast<uint32_t>(int32_t{slot})); }

// The caller must have checked that the head and all count targets fit, since nothing is bounded
// here. The group must not be empty, because its first edge supplies the constraining pair.
static void WriteEntry(uint8_t* out, std::span<const ConstraintEdge> group, uint16_t count) {
  StoreLE16(out, count);
  StoreSlot(out + 2, group.front().from.first);
  StoreSlot(out + 6, group.front().from.second);
  out += kConstraintEntryHeadSize;
  for (uint16_t index = 0; index < count; ++index, out += kConstraintTargetSize) {
    StoreSlot(out, group[index].to.first);
    StoreSlot(out + 4, group[index].to.second);
  }
}

uint32_t WriteConstraintList(std::span<const ConstraintEdge> edges, uint8_t* buffer, uint32_t size) {
  // A null buffer becomes a size of zero, so nothing is written and the call only measures.
  if (buffer == nullptr) size = 0;
  uint64_t length = kConstraintListHeaderSize;
  uint32_t written = 0;
  bool fits = size >= kConstraintListHeaderSize;
  if (fits) {
    StoreLE16(buffer, kConstraintListTag);
    StoreLE32(buffer + 2, 0);
  }
  ForEachGroup(edges, [&](const SlotPair&, std::span<const ConstraintEdge> group) {
    const auto count = static_cast<uint16_t>(group.size());
    if (count == 0) return;
    const uint64_t start = length;
    length += kConstraintEntryHeadSize + uint64_t{kConstraintTargetSize} * count;
    // Once one entry does not fit, no later one is written, even a smaller one, while length goes
    // on growing to the full size needed.
    fits = fits && size >= length;
    if (!fits) return;
    WriteEntry(buffer + start, group, count);
    // Updated after each complete entry, so the stored count matches the entries present even when
    // the list is cut short.
    StoreLE32(buffer + 2, ++written);
  });
  return static_cast<uint32_t>(std::min<uint64_t>(length, std::numeric_limits<uint32_t>::max()));
}

uint32_t WriteConstraintListBlock(std::span<const ConstraintEdge> edges, uint8_t* block, uint32_t size) {
  const uint32_t list = WriteConstraintList(edges, nullptr, 0);
  // Saturates instead of wrapping, so a huge list cannot appear to need a small block.
  const uint32_t needed = list > UINT32_MAX - kConstraintFrameSize ? UINT32_MAX : kConstraintFrameSize + list;
  if (block == nullptr || size < kConstraintFrameSize) return needed;
  std::fill(block, block + kConstraintFrameSize, uint8_t{0});
  const uint32_t length = kConstraintFrameSize +
                          WriteConstraintList(edges, block + kConstraintFrameSize, size - kConstraintFrameSize);
  StoreLE32(block + 2, kConstraintTableOffset);
  StoreLE32(block + 6, length);
  StoreLE32(block + 10, 1);
  // The table's single element is the list's offset from the block start, directly after the
  // frame.
  StoreLE32(block + kConstraintTableOffset, kConstraintFrameSize);
  return length;
}
