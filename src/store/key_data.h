// CKeyData: what the key/option forest knows about one key besides its
// options: its display name and its attribute list.
#ifndef BIDI_STORE_KEY_DATA_H
#define BIDI_STORE_KEY_DATA_H

#include "store/attribute_list.h"
#include "store/soup_slot_id.h"

/// Per-key record. Copies take the three slots; each copy builds its own
/// attribute map on demand.
class CKeyData {
 public:
  /// A record with -1 in all three slots.
  CKeyData() = default;
  /// \param [in] translation_slot the display name; the key slot itself when
  ///   the PPD gives no translation
  /// \param [in] attribute_list_slot the attribute-list text, -1 for none
  CKeyData(SoupSlotID key_slot, SoupSlotID translation_slot, SoupSlotID attribute_list_slot);
  ~CKeyData();
  CKeyData(const CKeyData&) = default;
  CKeyData& operator=(const CKeyData&) = default;

  /// 1 when the key's attribute list names \p attribute (parsed from
  /// \p soup on first use), else 0.
  int HasAttribute(CBaseSoup* soup, SoupSlotID attribute);

  SoupSlotID GetKeySlot() const { return key_slot_; }
  SoupSlotID GetTranslationSlot() const { return translation_slot_; }
  SoupSlotID GetAttributeListSlot() const { return attribute_list_slot_; }

 private:
  LazyAttributes attributes_;
  SoupSlotID key_slot_;
  SoupSlotID translation_slot_;
  SoupSlotID attribute_list_slot_;
};

#endif  // BIDI_STORE_KEY_DATA_H
