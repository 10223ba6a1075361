// Attribute and option-text queries over a soup and a key/option forest.
#include "store/option_util.h"

#include "store/base_soup.h"

// Each query looks its slots up in the forest, then reads attributes or the value text against the
// soup. Both pointers are set or null together, so testing soup_ alone also guards forest_.
COptionUtil::COptionUtil(CBaseSoup* soup, OptionForest* forest)
    : valid_(soup != nullptr && forest != nullptr ? 1 : 0),
      forest_(valid_ != 0 ? forest : nullptr),
      soup_(valid_ != 0 ? soup : nullptr) {}

COptionUtil::~COptionUtil() = default;

int COptionUtil::HasAttribute(SoupSlotID flags_key_slot, SoupSlotID key_slot,
                              SoupSlotID attribute_slot) {
  // A negative flags_key_slot is not refused here, since it only skips the first lookup.
  if (soup_ == nullptr || attribute_slot < 0 || key_slot < 0) return 0;
  if (flags_key_slot >= 0) {
    COptData* flag = forest_->FindOption(flags_key_slot, key_slot);
    // Only a 1 ends the search; a missing option or other answer falls through to the key's own
    // attributes.
    if (flag != nullptr && flag->HasAttribute(soup_, attribute_slot) == 1) return 1;
  }
  CKeyData* key_data = forest_->GetKeyData(key_slot);
  return key_data != nullptr ? key_data->HasAttribute(soup_, attribute_slot) : 0;
}

const char16_t* COptionUtil::GetOptionText(SoupSlotID key_slot, SoupSlotID option_slot) {
  if (soup_ == nullptr) return nullptr;
  const COptData* option = forest_->FindOption(key_slot, option_slot);
  if (option == nullptr || option->GetValueSlot() < 0) return nullptr;
  return soup_->GetString(option->GetValueSlot());
}
