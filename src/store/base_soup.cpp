// Slot storage, locking, blob I/O and property resolution of a soup.
#include "store/base_soup.h"

#include <limits>

#include "store/soup_blob.h"

CBaseSoup::CBaseSoup() {
  strings_.reserve(kReservedSlots);
  property_slots_.fill(-1);
}

CBaseSoup::~CBaseSoup() = default;

SoupSlotID CBaseSoup::Intern(const char16_t* text) {
  if (text == nullptr) return -1;
  const SoupSlotID slot = Find(text);
  return slot >= 0 ? slot : Add(text);
}

const char16_t* CBaseSoup::GetString(int32_t slot) {
  AutoLock lock(lock_);
  if (slot < 0 || static_cast<size_t>(slot) >= strings_.size()) return nullptr;
  return strings_[slot].get();
}

SoupSlotID CBaseSoup::InternString(std::u16string text) { return Intern(text.c_str()); }

SoupSlotID CBaseSoup::GetPropertySlot(int32_t property, bool create) {
  const PropertyRow* row = GetPropertyRow(property);
  if (row == nullptr) return -1;
  int32_t& cached = property_slots_[property - kFirstPropertyNumber];
  uint64_t generation;
  {
    AutoLock lock(lock_);
    if (cached >= 0) return cached;
    generation = generation_;
  }
  // Intern and Find take the lock themselves.
  const SoupSlotID slot = create ? Intern(row->text) : Find(row->text);
  AutoLock lock(lock_);
  if (generation_ == generation) cached = slot;
  return slot;
}

uint32_t CBaseSoup::Serialize(uint8_t* buffer, uint32_t size) {
  AutoLock lock(lock_);
  if (buffer == nullptr) return detail::SoupBlobSize(strings_);
  return detail::WriteSoupBlob(strings_, buffer, size);
}

int CBaseSoup::Deserialize(const uint8_t* buffer, uint32_t size) {
  detail::PackedTexts texts;
  if (!detail::ReadSoupBlob(buffer, size, &texts)) return 0;
  std::vector<const char16_t*> pointers;
  pointers.reserve(texts.starts.size());
  for (size_t start : texts.starts) pointers.push_back(texts.chars.data() + start);
  ReplaceWith(pointers);
  return 1;
}

void CBaseSoup::Clear() {
  AutoLock lock(lock_);
  ClearLocked();
}

uint32_t CBaseSoup::GetCount() {
  AutoLock lock(lock_);
  return static_cast<uint32_t>(strings_.size());
}

void CBaseSoup::CopyFrom(CBaseSoup* source) {
  // Copying a soup onto itself would empty it first and lose every text.
  if (source == nullptr || source == this) return;
  // Snapshot under the source's lock, then fill this soup under its own, so
  // the two locks are never held together.
  std::vector<std::u16string> texts;
  {
    AutoLock lock(source->lock_);
    texts.reserve(source->strings_.size());
    for (const auto& text : source->strings_) texts.emplace_back(text.get());
  }
  std::vector<const char16_t*> pointers;
  pointers.reserve(texts.size());
  for (const std::u16string& text : texts) pointers.push_back(text.c_str());
  ReplaceWith(pointers);
}

uint32_t CBaseSoup::GetTotalChars() {
  AutoLock lock(lock_);
  return total_chars_;
}

int32_t CBaseSoup::AppendLocked(std::unique_ptr<char16_t[]> copy, size_t length) {
  if (strings_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  strings_.push_back(std::move(copy));
  total_chars_ += static_cast<uint32_t>(length + 1);
  return static_cast<int32_t>(strings_.size() - 1);
}

void CBaseSoup::ClearLocked() {
  strings_.clear();
  total_chars_ = 0;
  property_slots_.fill(-1);
  ++generation_;
}

void CBaseSoup::ReplaceWith(std::span<const char16_t* const> texts) {
  // Add, not Intern: slot n of the source stays slot n even where texts repeat.
  Clear();
  {
    AutoLock lock(lock_);
    ReserveLocked(texts.size());
  }
  for (const char16_t* text : texts) Add(text);
}
