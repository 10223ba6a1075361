// BlockSlots: the thirteen numbered binary blocks of a configuration (entry
// blocks, value blocks, the soup blob and the constraint blocks), each an
// owned byte array with its size.
#ifndef BIDI_CONFIG_BLOCK_SLOTS_H
#define BIDI_CONFIG_BLOCK_SLOTS_H

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "config/cache_header.h"

/// Slot numbers and their roles.
inline constexpr uint32_t kFirstValueSlot = 7;  ///< slots 0-6 hold entry blocks
inline constexpr uint32_t kSoupSlot = 10;
inline constexpr uint32_t kPageSizeConstraintSlot = 11;    ///< "*VXPrintSize" written as "*PageSize"
inline constexpr uint32_t kPrintSizeConstraintSlot = 12;   ///< "*PageSize" written as "*VXPrintSize"

/// An absent slot has no array and size 0. Takes no locks.
class BlockSlots {
 public:
  /// Frees slot \p slot; a number above 12 frees all thirteen.
  void Free(uint32_t slot);
  /// Frees the slot and gives it a new zero-filled array of \p size bytes.
  /// \return false, leaving the slot as it was, for a slot above 12 or a
  ///   size of 0; false with the slot absent when the allocation fails
  bool Alloc(uint32_t slot, uint32_t size);
  /// Frees the slot and makes it \p bytes, a part of \p owner, which the
  /// slot keeps alive: slots read together share one array.
  /// \return false, leaving the slot as it was, for a slot above 12 or no
  ///   bytes
  bool Share(uint32_t slot, std::shared_ptr<uint8_t[]> owner, std::span<uint8_t> bytes);
  /// Records that only the first \p size bytes of the slot's array are its
  /// content (a second writing pass may use less than was allocated).
  /// Does nothing when \p size exceeds the array.
  void SetSize(uint32_t slot, uint32_t size);
  /// True when slot \p slot holds an array.
  bool IsPresent(uint32_t slot) const;
  /// The slot's content; empty for an absent slot or a number above 12.
  std::span<uint8_t> Get(uint32_t slot);
  std::span<const uint8_t> Get(uint32_t slot) const;
  /// The size of every slot, 0 for absent ones.
  std::array<uint32_t, kBlockSlotCount> Sizes() const;

 private:
  struct Slot {
    std::shared_ptr<uint8_t[]> owner;  // the array bytes lies in
    uint8_t* bytes = nullptr;
    uint32_t capacity = 0;
    uint32_t size = 0;
  };
  std::array<Slot, kBlockSlotCount> slots_;
};

#endif  // BIDI_CONFIG_BLOCK_SLOTS_H
