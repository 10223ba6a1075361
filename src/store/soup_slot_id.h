// SoupSlotID: the number of a text in one string soup. Keys, options,
// constraints and cached values refer to texts by these numbers.
#ifndef BIDI_STORE_SOUP_SLOT_ID_H
#define BIDI_STORE_SOUP_SLOT_ID_H

#include <cstdint>

/// A signed 32-bit slot number: 0, 1, 2, ... in the order texts were added to
/// a soup, -1 for none. A slot means something only in the soup that issued
/// it. Converts to and from int32_t implicitly, so ordering and equality are
/// those of the signed integer.
class SoupSlotID {
 public:
  /// \param [in] slot the slot number; the default is none (-1)
  constexpr SoupSlotID(int32_t slot = -1) : slot_(slot) {}  // NOLINT: implicit on purpose
  constexpr operator int32_t() const { return slot_; }       // NOLINT: implicit on purpose

 private:
  int32_t slot_;
};

#endif  // BIDI_STORE_SOUP_SLOT_ID_H
