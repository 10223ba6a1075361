// Linear probing over a power-of-two table kept at most half full.
#include "store/text_slot_index.h"

#include <cstring>

static constexpr size_t kMinBuckets = 16;
// Odd constants with well-mixed bits.
static constexpr uint64_t kKey = 0xA0761D6478BD642F;
static constexpr uint64_t kSeed = 0xE7037ED1A0B428DB;
static constexpr uint64_t kFinal = 0x8EBC6AF09C88C6E3;

// Both halves of the 128-bit product, folded: every input bit reaches the
// low bits the table uses.
static uint64_t Mix(uint64_t left, uint64_t right) {
  const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

template <class Word>
static uint64_t Load(const unsigned char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

// Eight units a step with one wide multiply: soup texts are short, and a
// step is all a probe of a short text costs. The last 1 to 16 bytes are read
// as two possibly overlapping words; the length, mixed in at the end, tells
// such texts apart.
static uint32_t Hash(std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const uint64_t length = text.size() * sizeof(char16_t);
  uint64_t left = length;
  uint64_t seed = kSeed;
  for (; left > 16; left -= 16, bytes += 16) seed = Mix(Load<uint64_t>(bytes) ^ kKey, Load<uint64_t>(bytes + 8) ^ seed);
  uint64_t first = 0;
  uint64_t last = 0;
  if (left >= 8) {
    first = Load<uint64_t>(bytes);
    last = Load<uint64_t>(bytes + left - 8);
  } else if (left >= 4) {
    first = Load<uint32_t>(bytes);
    last = Load<uint32_t>(bytes + left - 4);
  } else if (left != 0) {
    first = Load<uint16_t>(bytes);
  }
  seed = Mix(first ^ kKey, last ^ seed);
  return static_cast<uint32_t>(Mix(seed ^ kFinal, length ^ kKey));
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
