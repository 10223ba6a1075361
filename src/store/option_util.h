// COptionUtil: attribute tests and option texts over one soup and one
// key/option forest, as the key settings' code needs them.
#ifndef BIDI_STORE_OPTION_UTIL_H
#define BIDI_STORE_OPTION_UTIL_H

#include "store/key_forest.h"

class CBaseSoup;

/// Borrows a soup and a forest; both must outlive it. Takes no locks.
class COptionUtil {
 public:
  /// When \p soup or \p forest is null, both are dropped and the object is
  /// not valid (every query answers 0 or null).
  COptionUtil(CBaseSoup* soup, OptionForest* forest);
  ~COptionUtil();

  /// 1 when \p key_slot carries \p attribute_slot, else 0. With a flags key
  /// (such as "*DAVFlags", whose options are named after other keys), an
  /// attribute on the flags key's option named \p key_slot counts first;
  /// otherwise the key's own attribute list decides.
  /// \param [in] flags_key_slot -1 for no flags key
  int HasAttribute(SoupSlotID flags_key_slot, SoupSlotID key_slot, SoupSlotID attribute_slot);
  /// The value text (owned by the soup) of the option \p option_slot of
  /// \p key_slot, or null when there is no such option or it has no text.
  const char16_t* GetOptionText(SoupSlotID key_slot, SoupSlotID option_slot);

  bool IsValid() const { return valid_ != 0; }

 private:
  int32_t valid_;
  OptionForest* forest_;
  CBaseSoup* soup_;
};

#endif  // BIDI_STORE_OPTION_UTIL_H
