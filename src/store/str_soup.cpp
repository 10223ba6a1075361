// The index half of the string soup.
#include "store/str_soup.h"

#include <cstring>
#include <new>
#include <string>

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
void CStrSoupTmplt<Less>::Clear() {
  AutoLock lock(GetLock());
  // The index points into the stored copies; drop it before they are freed.
  index_.clear();
  ClearLocked();
}

template <class Less>
SoupSlotID CStrSoupTmplt<Less>::Find(const char16_t* text) {
  if (text == nullptr) return -1;
  AutoLock lock(GetLock());
  const auto found = index_.find(std::u16string_view(text));
  return found == index_.end() ? -1 : found->second;
}

template <class Less>
SoupSlotID CStrSoupTmplt<Less>::Add(const char16_t* text) {
  if (text == nullptr) return -1;
  const size_t length = std::char_traits<char16_t>::length(text);
  std::unique_ptr<char16_t[]> copy(new (std::nothrow) char16_t[length + 1]);
  if (copy == nullptr) return -1;
  std::memcpy(copy.get(), text, (length + 1) * sizeof(char16_t));
  const std::u16string_view key(copy.get(), length);

  AutoLock lock(GetLock());
  const int32_t slot = AppendLocked(std::move(copy), length);
  if (slot < 0) return -1;
  const auto [entry, inserted] = index_.try_emplace(key, slot);
  if (!inserted) entry->second = slot;
  return slot;
}

template <class Less>
void CStrSoupTmplt<Less>::ReserveLocked(size_t count) {
  CBaseSoup::ReserveLocked(count);
  index_.reserve(count);
}

template class CStrSoupTmplt<LessSensitive>;
