#include "config/constraint_list.h"

#include <algorithm>
#include <limits>

#include "store/little_endian.h"

static void StoreLE16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

static void StoreSlot(uint8_t* bytes, SoupSlotID slot) { StoreLE32(bytes, static_cast<uint32_t>(int32_t{slot})); }

static void WriteEntry(uint8_t* out, const SlotPair& key, const std::vector<COptConstraints>& targets,
                       uint16_t count) {
  StoreLE16(out, count);
  StoreSlot(out + 2, key.first);
  StoreSlot(out + 6, key.second);
  out += kConstraintEntryHeadSize;
  for (uint16_t index = 0; index < count; ++index, out += kConstraintTargetSize) {
    StoreSlot(out, targets[index].GetTarget().first);
    StoreSlot(out + 4, targets[index].GetTarget().second);
  }
}

uint32_t WriteConstraintList(const ConstraintForest* forest, uint8_t* buffer, uint32_t size) {
  if (forest == nullptr) return 0;
  if (buffer == nullptr) size = 0;
  uint64_t length = kConstraintListHeaderSize;
  uint32_t written = 0;
  bool fits = size >= kConstraintListHeaderSize;
  if (fits) {
    StoreLE16(buffer, kConstraintListTag);
    StoreLE32(buffer + 2, 0);
  }
  for (const auto& [key, entry] : *forest) {
    if (entry.options == nullptr) continue;
    const auto count = static_cast<uint16_t>(entry.options->size());
    if (count == 0) continue;
    const uint64_t start = length;
    length += kConstraintEntryHeadSize + uint64_t{kConstraintTargetSize} * count;
    fits = fits && size >= length;
    if (!fits) continue;
    WriteEntry(buffer + start, key, *entry.options, count);
    StoreLE32(buffer + 2, ++written);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(length, std::numeric_limits<uint32_t>::max()));
}

uint32_t WriteConstraintListBlock(const ConstraintForest& forest, uint8_t* block, uint32_t size) {
  const uint32_t list = WriteConstraintList(&forest, nullptr, 0);
  const uint32_t needed = list > UINT32_MAX - kConstraintFrameSize ? UINT32_MAX : kConstraintFrameSize + list;
  if (block == nullptr || size < kConstraintFrameSize) return needed;
  std::fill(block, block + kConstraintFrameSize, uint8_t{0});
  const uint32_t length = kConstraintFrameSize +
                          WriteConstraintList(&forest, block + kConstraintFrameSize, size - kConstraintFrameSize);
  StoreLE32(block + 2, kConstraintTableOffset);
  StoreLE32(block + 6, length);
  StoreLE32(block + 10, 1);
  StoreLE32(block + kConstraintTableOffset, kConstraintFrameSize);
  return length;
}
