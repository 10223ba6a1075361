// CStrSoupTmplt: the concrete string soup, a CBaseSoup with an index from
// each stored text to its slot. LessSensitive is the only ordering used.
#ifndef BIDI_STORE_STR_SOUP_H
#define BIDI_STORE_STR_SOUP_H

#include <string_view>
#include <type_traits>

#include "store/base_soup.h"
#include "store/text_slot_index.h"

/// Strict weak ordering of NUL-terminated wide texts by their UTF-16 code
/// units as unsigned values; a prefix orders first. No case folding and no
/// locale: "PageSize" and "pagesize" are different texts.
struct LessSensitive {
  bool operator()(const char16_t* left, const char16_t* right) const;
};

/// A soup whose Find is a hash lookup keyed by the soup's own stored copies,
/// so each text is stored once and lookups never allocate. Texts match when
/// \p Less orders neither before the other; for LessSensitive that is unit
/// for unit, which the hash of the units follows (a soup is rebuilt from
/// thousands of texts on every load, where ordered inserts cost most).
/// Thread safety as CBaseSoup.
template <class Less>
class CStrSoupTmplt : public CBaseSoup {
  static_assert(std::is_same_v<Less, LessSensitive>, "the index hashes exact units");

 public:
  CStrSoupTmplt() = default;
  ~CStrSoupTmplt() override;

  SoupSlotID Find(const char16_t* text) override;
  /// Also points the index entry of the text at the new slot.
  SoupSlotID Add(const char16_t* text) override;

 protected:
  int32_t FindLocked(std::u16string_view text) override REQUIRES(GetLock());
  /// One hash and one probe, whether the text is found or added.
  int32_t InternLocked(std::u16string_view text) override REQUIRES(GetLock());
  void IndexLocked(int32_t slot) override REQUIRES(GetLock());
  void ClearIndexLocked() override REQUIRES(GetLock());

 private:
  /// Indexes the slots appended since the index last caught up.
  void CatchUpLocked() REQUIRES(GetLock());

  TextSlotIndex index_ GUARDED_BY(GetLock());
  // Slots [0, indexed_) are in the index; the rest wait for a lookup.
  size_t indexed_ GUARDED_BY(GetLock()) = 0;
};

extern template class CStrSoupTmplt<LessSensitive>;

#endif  // BIDI_STORE_STR_SOUP_H
