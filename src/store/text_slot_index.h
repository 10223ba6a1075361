// TextSlotIndex: the soup's lookup from a text to its slot, an open-address
// hash table in one array, so filling it costs no allocation per text.
#ifndef BIDI_STORE_TEXT_SLOT_INDEX_H
#define BIDI_STORE_TEXT_SLOT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// Maps texts to slots, unit for unit. Holds views only: the texts must
/// outlive their entries (until Clear). Not thread-safe; the soup locks.
class TextSlotIndex {
 public:
  /// The slot of \p text, or -1.
  int32_t Find(std::u16string_view text) const;
  /// Points \p text at \p slot, replacing the slot of an equal text.
  void Put(std::u16string_view text, int32_t slot);
  /// Makes room for \p count texts in all.
  void Reserve(size_t count);
  /// Forgets every entry.
  void Clear();

 private:
  struct Entry {
    std::u16string_view text;
    size_t hash = 0;
    int32_t slot = -1;  // -1: empty
  };

  /// The entry holding \p text, or the empty one where it belongs. The
  /// table is never full (at most half used), so the probe ends.
  size_t Position(std::u16string_view text, size_t hash) const;
  /// Rebuilds the table with \p buckets entries (a power of two).
  void Rehash(size_t buckets);

  std::vector<Entry> entries_;
  size_t used_ = 0;
};

#endif  // BIDI_STORE_TEXT_SLOT_INDEX_H
