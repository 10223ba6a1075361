// Slot storage, locking, blob I/O and property resolution of a soup.
#include "store/base_soup.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "store/soup_blob.h"

CBaseSoup::CBaseSoup() {
  strings_.reserve(kReservedSlots);
  for (std::atomic<int32_t>& slot : property_slots_) slot.store(-1, std::memory_order_relaxed);
  property_newest_.fill(-1);
}

CBaseSoup::~CBaseSoup() = default;

SoupSlotID CBaseSoup::Intern(const char16_t* text) {
  if (text == nullptr) return -1;
  return Intern(std::u16string_view(text));
}

// The part of \p text before its first NUL. Four units a step, as every
// text of a compile passes here: a word holds a zero unit exactly when the
// expression below is nonzero.
static std::u16string_view UpToNul(std::u16string_view text) {
  constexpr uint64_t kOnes = 0x0001000100010001;
  constexpr uint64_t kTops = 0x8000800080008000;
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof(word));
    if (((word - kOnes) & ~word & kTops) != 0) break;
  }
  for (; at < text.size(); ++at) {
    if (text[at] == u'\0') return text.substr(0, at);
  }
  return text;
}

SoupSlotID CBaseSoup::Intern(std::u16string_view text) {
  text = UpToNul(text);
  AutoLock lock(lock_);
  return InternLocked(text);
}

const char16_t* CBaseSoup::GetString(int32_t slot) { return published_.Get(slot); }

SoupSlotID CBaseSoup::InternString(std::u16string text) { return Intern(text.c_str()); }

SoupSlotID CBaseSoup::GetPropertySlot(int32_t property, bool create) {
  const PropertyRow* row = GetPropertyRow(property);
  if (row == nullptr) return -1;
  std::atomic<int32_t>& cached = property_slots_[property - kFirstPropertyNumber];
  // Asked for about ten times per entry of every load: a resolved slot is
  // read without the lock. A Clear racing with this read may or may not be
  // seen, as when the read had been made under the lock just before it.
  const int32_t resolved = cached.load(std::memory_order_acquire);
  if (resolved >= 0) return resolved;
  // Resolving and caching under one hold of the lock, so a Clear cannot
  // come between them.
  AutoLock lock(lock_);
  ScanPropertiesLocked();
  SoupSlotID slot = property_newest_[property - kFirstPropertyNumber];
  if (slot < 0 && create) slot = InternLocked(std::u16string_view(row->text));
  cached.store(slot, std::memory_order_release);
  return slot;
}

void CBaseSoup::ScanPropertiesLocked() {
  for (; property_scanned_ < strings_.size(); ++property_scanned_) {
    for (const uint8_t index : PropertiesOfText(strings_[property_scanned_])) {
      property_newest_[index] = static_cast<int32_t>(property_scanned_);
    }
  }
}

uint32_t CBaseSoup::Serialize(uint8_t* buffer, uint32_t size) {
  AutoLock lock(lock_);
  if (buffer == nullptr) return detail::SoupBlobSize(strings_);
  return detail::WriteSoupBlob(strings_, buffer, size);
}

int CBaseSoup::Deserialize(const uint8_t* buffer, uint32_t size) {
  detail::PackedTexts texts;
  if (!detail::ReadSoupBlob(buffer, size, &texts)) return 0;
  AutoLock lock(lock_);
  ClearLocked();
  // The decoded texts become the soup's own: no copy of them is made.
  read_texts_ = std::move(texts.chars);
  strings_.reserve(texts.starts.size());
  // Not indexed here: a load mostly resolves property texts, which need no
  // index (see ScanPropertiesLocked).
  for (size_t slot = 0; slot < texts.starts.size(); ++slot) {
    // Each text ends with its NUL just before the next one starts.
    const size_t end = slot + 1 < texts.starts.size() ? texts.starts[slot + 1] : read_texts_.size();
    const size_t start = texts.starts[slot];
    AppendStoredLocked(std::u16string_view(read_texts_.data() + start, end - start - 1));
  }
  return 1;
}

void CBaseSoup::Clear() {
  AutoLock lock(lock_);
  ClearLocked();
}

uint32_t CBaseSoup::GetCount() { return published_.Count(); }

void CBaseSoup::CopyFrom(CBaseSoup* source) {
  // Copying a soup onto itself would empty it first and lose every text.
  if (source == nullptr || source == this) return;
  // Snapshot under the source's lock, then fill this soup under its own, so
  // the two locks are never held together.
  std::vector<std::u16string> texts;
  {
    AutoLock lock(source->lock_);
    texts.reserve(source->strings_.size());
    for (const std::u16string_view text : source->strings_) texts.emplace_back(text);
  }
  ReplaceWith(std::vector<std::u16string_view>(texts.begin(), texts.end()));
}

uint32_t CBaseSoup::GetTotalChars() {
  AutoLock lock(lock_);
  return total_chars_;
}

// Texts are packed into blocks of this many units; a longer text gets a
// block of its own.
static constexpr size_t kBlockUnits = 8192;

bool CBaseSoup::NewBlockLocked(size_t units) {
  std::unique_ptr<char16_t[]> block(new (std::nothrow) char16_t[units]);
  if (block == nullptr) return false;
  free_ = block.get();
  free_units_ = units;
  blocks_.push_back(std::move(block));
  return true;
}

const char16_t* CBaseSoup::StoreLocked(std::u16string_view text) {
  if (free_units_ <= text.size() && !NewBlockLocked(std::max(kBlockUnits, text.size() + 1)))
    return nullptr;
  char16_t* copy = free_;
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = u'\0';
  free_ += text.size() + 1;
  free_units_ -= text.size() + 1;
  return copy;
}

int32_t CBaseSoup::AddLocked(std::u16string_view text) {
  const int32_t slot = AppendCopyLocked(text);
  if (slot >= 0) IndexLocked(slot);
  return slot;
}

int32_t CBaseSoup::AppendCopyLocked(std::u16string_view text) {
  const char16_t* copy = StoreLocked(text);
  if (copy == nullptr) return -1;
  return AppendStoredLocked(std::u16string_view(copy, text.size()));
}

int32_t CBaseSoup::AppendStoredLocked(std::u16string_view stored) {
  if (strings_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  strings_.push_back(stored);
  // Published once it is stored: readers that take no lock find it from now.
  if (!published_.Append(stored.data())) {
    strings_.pop_back();
    return -1;
  }
  total_chars_ += static_cast<uint32_t>(stored.size() + 1);
  return static_cast<int32_t>(strings_.size() - 1);
}

void CBaseSoup::ClearLocked() {
  // The index points into the blocks; drop it before they are freed.
  ClearIndexLocked();
  published_.Reset();
  strings_.clear();
  blocks_.clear();
  read_texts_.clear();
  free_ = nullptr;
  free_units_ = 0;
  total_chars_ = 0;
  for (std::atomic<int32_t>& slot : property_slots_) slot.store(-1, std::memory_order_relaxed);
  property_newest_.fill(-1);
  property_scanned_ = 0;
}

void CBaseSoup::ReplaceWith(std::span<const std::u16string_view> texts) {
  // Add, not Intern: slot n of the source stays slot n even where texts repeat.
  AutoLock lock(lock_);
  ClearLocked();
  size_t units = 0;
  for (const std::u16string_view text : texts) units += text.size() + 1;
  strings_.reserve(texts.size());
  // One block for them all; should it fail, StoreLocked falls back to
  // blocks of the usual size.
  if (units > kBlockUnits) NewBlockLocked(units);
  for (const std::u16string_view text : texts) AddLocked(text);
}
