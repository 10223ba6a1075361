// COptData: one option of a key in the key/option forest: a prototype
// setting whose value is the option, its display name, value text and
// attribute list.
#ifndef BIDI_STORE_OPT_DATA_H
#define BIDI_STORE_OPT_DATA_H

#include "store/attribute_list.h"
#include "store/key_proxy.h"
#include "store/soup_slot_id.h"

/// Per-option record. Owns its prototype setting (copies clone it); each
/// copy builds its own attribute map on demand.
class COptData : public CKeyProxy {
 public:
  /// \param [in] prototype cloned; null gives an option without a setting
  /// \param [in] translation_slot the option's display name
  /// \param [in] value_slot the option's value text (see COptionUtil)
  /// \param [in] attribute_list_slot the attribute-list text, -1 for none
  COptData(const CKeySetting* prototype, SoupSlotID translation_slot, SoupSlotID value_slot,
           SoupSlotID attribute_list_slot);
  /// The same, taking ownership of \p setting instead of cloning a prototype.
  COptData(std::unique_ptr<CKeySetting> setting, SoupSlotID translation_slot, SoupSlotID value_slot,
           SoupSlotID attribute_list_slot);
  ~COptData() override;
  COptData(const COptData&) = default;
  COptData& operator=(const COptData&) = default;
  COptData(COptData&&) noexcept = default;
  COptData& operator=(COptData&&) noexcept = default;

  /// True when GetSlot() is \p slot.
  virtual bool IsSlot(SoupSlotID slot) const;
  /// True when GetSlot() is not \p slot.
  virtual bool IsNotSlot(SoupSlotID slot) const;

  /// The option's own slot: its setting's value slot, -1 without a setting.
  SoupSlotID GetSlot() const;
  /// 1 when the option's attribute list names \p attribute (parsed from
  /// \p soup on first use), else 0.
  int HasAttribute(CBaseSoup* soup, SoupSlotID attribute);

  SoupSlotID GetTranslationSlot() const { return translation_slot_; }
  SoupSlotID GetValueSlot() const { return value_slot_; }
  SoupSlotID GetAttributeListSlot() const { return attribute_list_slot_; }

 private:
  LazyAttributes attributes_;
  SoupSlotID translation_slot_;
  SoupSlotID value_slot_;
  SoupSlotID attribute_list_slot_;
};

#endif  // BIDI_STORE_OPT_DATA_H
