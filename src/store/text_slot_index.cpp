// Linear probing over a power-of-two table kept at most half full.
#include "store/text_slot_index.h"

#include <algorithm>
#include <functional>

static constexpr size_t kMinBuckets = 16;

static size_t Hash(std::u16string_view text) { return std::hash<std::u16string_view>{}(text); }

size_t TextSlotIndex::Position(std::u16string_view text, size_t hash) const {
  const size_t mask = entries_.size() - 1;
  size_t at = hash & mask;
  while (entries_[at].slot >= 0 && (entries_[at].hash != hash || entries_[at].text != text)) {
    at = (at + 1) & mask;
  }
  return at;
}

int32_t TextSlotIndex::Find(std::u16string_view text) const {
  if (entries_.empty()) return -1;
  return entries_[Position(text, Hash(text))].slot;
}

void TextSlotIndex::Put(std::u16string_view text, int32_t slot) {
  if (2 * (used_ + 1) > entries_.size()) Rehash(std::max(kMinBuckets, 2 * entries_.size()));
  const size_t hash = Hash(text);
  Entry& entry = entries_[Position(text, hash)];
  if (entry.slot < 0) {
    entry.text = text;
    entry.hash = hash;
    ++used_;
  }
  entry.slot = slot;
}

void TextSlotIndex::Reserve(size_t count) {
  size_t buckets = kMinBuckets;
  while (buckets < 2 * count) buckets *= 2;
  if (buckets > entries_.size()) Rehash(buckets);
}

void TextSlotIndex::Clear() {
  entries_.clear();
  used_ = 0;
}

void TextSlotIndex::Rehash(size_t buckets) {
  std::vector<Entry> old(buckets);
  old.swap(entries_);
  for (const Entry& entry : old) {
    if (entry.slot >= 0) entries_[Position(entry.text, entry.hash)] = entry;
  }
}
