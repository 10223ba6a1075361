// CStrSoupTmplt: the concrete string soup, a CBaseSoup with an ordered index
// from each stored text to its slot. LessSensitive is the only ordering used.
#ifndef BIDI_STORE_STR_SOUP_H
#define BIDI_STORE_STR_SOUP_H

#include <map>

#include "store/base_soup.h"

/// Strict weak ordering of NUL-terminated wide texts by their UTF-16 code
/// units as unsigned values; a prefix orders first. No case folding and no
/// locale: "PageSize" and "pagesize" are different texts.
struct LessSensitive {
  bool operator()(const char16_t* left, const char16_t* right) const;
};

/// A soup whose Find is an ordered-map lookup keyed by the soup's own stored
/// copies, so each text is stored once and lookups never allocate.
/// Thread safety as CBaseSoup.
template <class Less>
class CStrSoupTmplt : public CBaseSoup {
 public:
  CStrSoupTmplt() = default;
  ~CStrSoupTmplt() override;

  void Clear() override;
  SoupSlotID Find(const char16_t* text) override;
  /// Also points the index entry of the text at the new slot; the entry
  /// keeps the key of the first stored copy.
  SoupSlotID Add(const char16_t* text) override;

 private:
  std::map<const char16_t*, int32_t, Less> index_;
};

extern template class CStrSoupTmplt<LessSensitive>;

#endif  // BIDI_STORE_STR_SOUP_H
