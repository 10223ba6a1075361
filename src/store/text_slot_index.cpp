// Linear probing over a power-of-two table kept at most half full.
#include "store/text_slot_index.h"

#include <cstring>

static constexpr size_t kMinBuckets = 16;
static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;

// Four units a step through a multiply and fold: soup texts are short, and
// the table needs only well-spread low bits, which the final fold of the
// high half of a product gives.
static uint32_t Hash(std::u16string_view text) {
  const char16_t* unit = text.data();
  size_t left = text.size();
  uint64_t hash = left * kMultiplier;
  for (; left >= 4; left -= 4, unit += 4) {
    uint64_t word;
    std::memcpy(&word, unit, sizeof(word));
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  if (left != 0) {
    uint64_t word = 0;
    for (size_t i = 0; i < left; ++i) word |= uint64_t{unit[i]} << (16 * i);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  return static_cast<uint32_t>((hash * kMultiplier) >> 32);
}

static bool SameUnits(std::u16string_view left, std::u16string_view right) {
  return left.size() == right.size() && std::memcmp(left.data(), right.data(), left.size() * sizeof(char16_t)) == 0;
}

TextSlotIndex::TextSlotIndex() : entries_(kMinBuckets) {}

TextSlotIndex::Spot TextSlotIndex::Locate(std::u16string_view text, const Texts& texts) const {
  Spot spot;
  spot.hash = Hash(text);
  const size_t mask = entries_.size() - 1;
  // The table is never full, so the probe ends.
  for (spot.at = spot.hash & mask;; spot.at = (spot.at + 1) & mask) {
    const Entry& entry = entries_[spot.at];
    if (entry.slot < 0) return spot;
    if (entry.hash == spot.hash && SameUnits(texts[entry.slot], text)) {
      spot.slot = entry.slot;
      return spot;
    }
  }
}

void TextSlotIndex::Fill(const Spot& spot, int32_t slot) {
  Entry& entry = entries_[spot.at];
  const bool added = entry.slot < 0;
  entry = Entry{spot.hash, slot};
  if (added && 2 * ++used_ > entries_.size()) Rehash(2 * entries_.size());
}

void TextSlotIndex::Reserve(size_t count) {
  size_t buckets = kMinBuckets;
  while (buckets < 2 * count) buckets *= 2;
  if (buckets > entries_.size()) Rehash(buckets);
}

void TextSlotIndex::Clear() {
  entries_.assign(kMinBuckets, Entry{});
  used_ = 0;
}

void TextSlotIndex::Rehash(size_t buckets) {
  std::vector<Entry> old(buckets);
  old.swap(entries_);
  const size_t mask = buckets - 1;
  // Every entry names a different text: each goes to the first free place.
  for (const Entry& entry : old) {
    if (entry.slot < 0) continue;
    size_t at = entry.hash & mask;
    while (entries_[at].slot >= 0) at = (at + 1) & mask;
    entries_[at] = entry;
  }
}
