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
int32_t CStrSoupTmplt<Less>::FindLocked(std::u16string_view text) {
  return index_.Find(text, TextsLocked());
}

template <class Less>
int32_t CStrSoupTmplt<Less>::InternLocked(std::u16string_view text) {
  const TextSlotIndex::Spot spot = index_.Locate(text, TextsLocked());
  if (spot.slot >= 0) return spot.slot;
  const int32_t slot = AppendCopyLocked(text);
  if (slot >= 0) index_.Fill(spot, slot);
  return slot;
}

template <class Less>
void CStrSoupTmplt<Less>::IndexLocked(int32_t slot) {
  index_.Put(slot, TextsLocked());
}

template <class Less>
void CStrSoupTmplt<Less>::ClearIndexLocked() {
  index_.Clear();
}

template <class Less>
void CStrSoupTmplt<Less>::ReserveIndexLocked(size_t count) {
  index_.Reserve(count);
}

template class CStrSoupTmplt<LessSensitive>;
