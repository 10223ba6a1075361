// The index half of the string soup.
#include "store/str_soup.h"

#include <string_view>

bool LessSensitive::operator()(const char16_t* left, const char16_t* right) const {
  // char16_t is unsigned, so units compare as unsigned 16-bit values; the
  // terminating NUL makes a prefix order first.
  while (*left != 0 && *left == *right) {
    ++left;
    ++right;
  }
  return *left < *right;
}

template <class Less>
CStrSoupTmplt<Less>::~CStrSoupTmplt() = default;

template <class Less>
SoupSlotID CStrSoupTmplt<Less>::Find(const char16_t* text) {
  if (text == nullptr) return -1;
  AutoLock lock(GetLock());
  return FindLocked(std::u16string_view(text));
}

template <class Less>
SoupSlotID CStrSoupTmplt<Less>::Add(const char16_t* text) {
  if (text == nullptr) return -1;
  AutoLock lock(GetLock());
  return AddLocked(std::u16string_view(text));
}

template <class Less>
void CStrSoupTmplt<Less>::CatchUpLocked() {
  const TextSlotIndex::Texts& texts = TextsLocked();
  if (indexed_ == texts.size()) return;
  index_.Reserve(texts.size());
  // In slot order, so a text held twice ends up naming its newest slot.
  for (; indexed_ < texts.size(); ++indexed_) index_.Put(static_cast<int32_t>(indexed_), texts);
}

template <class Less>
int32_t CStrSoupTmplt<Less>::FindLocked(std::u16string_view text) {
  CatchUpLocked();
  return index_.Find(text, TextsLocked());
}

template <class Less>
int32_t CStrSoupTmplt<Less>::InternLocked(std::u16string_view text) {
  CatchUpLocked();
  const TextSlotIndex::Spot spot = index_.Locate(text, TextsLocked());
  if (spot.slot >= 0) return spot.slot;
  const int32_t slot = AppendCopyLocked(text);
  if (slot >= 0) {
    index_.Fill(spot, slot);
    ++indexed_;
  }
  return slot;
}

template <class Less>
void CStrSoupTmplt<Less>::IndexLocked(int32_t slot) {
  // Slots still waiting for the catch-up are indexed with it, in order.
  if (static_cast<size_t>(slot) != indexed_) return;
  index_.Put(slot, TextsLocked());
  ++indexed_;
}

template <class Less>
void CStrSoupTmplt<Less>::ClearIndexLocked() {
  index_.Clear();
  indexed_ = 0;
}

template class CStrSoupTmplt<LessSensitive>;
