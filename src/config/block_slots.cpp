// The thirteen block slots: allocation, shared arrays, sizes.
#include "config/block_slots.h"

#include <new>

// Keeps a fixed array of slots, each pointing into memory that a shared owner holds alive. Alloc
// gives a slot an array of its own, while Share points it into one that other slots may hold too,
// so freeing or replacing a slot drops just its own reference. Spans from Get hold no reference
// and must not outlive the array.
void BlockSlots::Free(uint32_t slot) {
  if (slot >= kBlockSlotCount) {
    for (Slot& each : slots_) each = Slot();
    return;
  }
  slots_[slot] = Slot();
}

bool BlockSlots::Alloc(uint32_t slot, uint32_t size) {
  if (slot >= kBlockSlotCount || size == 0) return false;
  Free(slot);
  std::shared_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]());
  if (bytes == nullptr) return false;
  // Taken before the move below empties the pointer.
  uint8_t* data = bytes.get();
  slots_[slot] = Slot{std::move(bytes), data, size, size};
  return true;
}

bool BlockSlots::Share(uint32_t slot, std::shared_ptr<uint8_t[]> owner, std::span<uint8_t> bytes) {
  if (slot >= kBlockSlotCount || bytes.empty() || owner == nullptr) return false;
  const auto size = static_cast<uint32_t>(bytes.size());
  // Capacity is the length of the part, so SetSize cannot stretch the slot into its neighbours'
  // bytes.
  slots_[slot] = Slot{std::move(owner), bytes.data(), size, size};
  return true;
}

void BlockSlots::SetSize(uint32_t slot, uint32_t size) {
  // Compared with capacity, not size: a slot cut from 100 to 60 may return to 100.
  if (slot < kBlockSlotCount && size <= slots_[slot].capacity) slots_[slot].size = size;
}

bool BlockSlots::IsPresent(uint32_t slot) const {
  return slot < kBlockSlotCount && slots_[slot].bytes != nullptr;
}

std::span<uint8_t> BlockSlots::Get(uint32_t slot) {
  if (slot >= kBlockSlotCount) return {};
  return {slots_[slot].bytes, slots_[slot].size};
}

std::span<const uint8_t> BlockSlots::Get(uint32_t slot) const {
  if (slot >= kBlockSlotCount) return {};
  return {slots_[slot].bytes, slots_[slot].size};
}

std::array<uint32_t, kBlockSlotCount> BlockSlots::Sizes() const {
  std::array<uint32_t, kBlockSlotCount> sizes{};
  for (uint32_t slot = 0; slot < kBlockSlotCount; ++slot) sizes[slot] = slots_[slot].size;
  return sizes;
}
