// Per-option record of the key/option forest.
#include "store/opt_data.h"

COptData::COptData(const CKeySetting* prototype, SoupSlotID translation_slot,
                   SoupSlotID value_slot, SoupSlotID attribute_list_slot)
    : COptData(CloneSetting(prototype), translation_slot, value_slot, attribute_list_slot) {}

COptData::COptData(std::unique_ptr<CKeySetting> setting, SoupSlotID translation_slot, SoupSlotID value_slot,
                   SoupSlotID attribute_list_slot)
    : CKeyProxy(std::move(setting)),
      translation_slot_(translation_slot),
      value_slot_(value_slot),
      attribute_list_slot_(attribute_list_slot) {}

COptData::~COptData() = default;

bool COptData::IsSlot(SoupSlotID slot) const { return GetSlot() == slot; }

// Compares on its own instead of negating IsSlot, so overriding one leaves the other as it is;
// KeyForest::FindOption asks this one.
bool COptData::IsNotSlot(SoupSlotID slot) const { return GetSlot() != slot; }

SoupSlotID COptData::GetSlot() const {
  const CKeySetting* setting = GetSetting();
  // This is the slot held by the setting, not value_slot_, which GetValueSlot returns. Without a
  // setting the result is -1, so IsSlot(-1) is then true.
  return setting != nullptr ? setting->GetValueSlot() : SoupSlotID(-1);
}

int COptData::HasAttribute(CBaseSoup* soup, SoupSlotID attribute) {
  return attributes_.Has(soup, attribute_list_slot_, attribute);
}
