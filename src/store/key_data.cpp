// Per-key record of the key/option forest.
#include "store/key_data.h"

CKeyData::CKeyData(SoupSlotID key_slot, SoupSlotID translation_slot,
                   SoupSlotID attribute_list_slot)
    : key_slot_(key_slot),
      translation_slot_(translation_slot),
      attribute_list_slot_(attribute_list_slot) {}

CKeyData::~CKeyData() = default;

int CKeyData::HasAttribute(CBaseSoup* soup, SoupSlotID attribute) {
  // The soup must be the one that issued this record's slots, since a slot number has no meaning
  // in any other soup.
  return attributes_.Has(soup, attribute_list_slot_, attribute);
}
