// TextSlotIndex: the soup's lookup from a text to its slot, an open-address
// hash table of 8-byte entries in one array. An entry holds a slot and the
// hash of its text; the text itself is read from the soup's slot table, so
// filling the index costs no allocation per text and a probe stays within
// few cache lines.
#ifndef BIDI_STORE_TEXT_SLOT_INDEX_H
#define BIDI_STORE_TEXT_SLOT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// Maps texts to slots, unit for unit. Every call is handed the soup's slot
/// table (slot n's text at index n); the entries name slots of that table
/// until Clear. Not thread-safe; the soup locks.
class TextSlotIndex {
 public:
  using Texts = std::vector<std::u16string_view>;

  /// Where a text is, or would go, in the table.
  struct Spot {
    size_t at = 0;
    uint32_t hash = 0;
    int32_t slot = -1;  ///< the slot of the text, -1 when absent
  };

  TextSlotIndex();

  /// Finds \p text: its slot, or the empty entry it would take.
  Spot Locate(std::u16string_view text, const Texts& texts) const;
  /// The slot of \p text, or -1.
  int32_t Find(std::u16string_view text, const Texts& texts) const { return Locate(text, texts).slot; }
  /// Points the entry of \p spot at \p slot, whose text is the one located.
  /// \p spot must come from Locate with no change to the index since.
  void Fill(const Spot& spot, int32_t slot);
  /// Points the text of \p slot at \p slot, replacing the slot of an equal
  /// text.
  void Put(int32_t slot, const Texts& texts) { Fill(Locate(texts[slot], texts), slot); }
  /// Makes room for \p count texts in all.
  void Reserve(size_t count);
  /// Forgets every entry.
  void Clear();

 private:
  struct Entry {
    uint32_t hash = 0;
    int32_t slot = -1;  // -1: empty
  };

  /// Rebuilds the table with \p buckets entries (a power of two).
  void Rehash(size_t buckets);

  std::vector<Entry> entries_;
  size_t used_ = 0;
};

#endif  // BIDI_STORE_TEXT_SLOT_INDEX_H
