// CKeyOptSetting: the setting of an ordinary PPD key whose values are a fixed
// set of options (PickOne, PickMany, Boolean). Its value slot is the chosen
// option keyword; it also serves as each option's prototype in the forest.
#ifndef BIDI_KEYSETTINGS_KEY_OPT_SETTING_H
#define BIDI_KEYSETTINGS_KEY_OPT_SETTING_H

#include "keysettings/key_base_setting.h"

class CBaseSoup;

/// Holds a key slot and an option slot, nothing else.
class CKeyOptSetting : public CKeyBaseSetting {
 public:
  CKeyOptSetting(SoupSlotID key_slot, SoupSlotID value_slot);
  ~CKeyOptSetting() override;

  /// Creator for option key records (type 0): key slot = the record's name
  /// id, value slot = its default id (both sign-extended, so none is -1).
  /// Null for a null record or another type.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  /// The value text of the chosen option in the context's forest; null when
  /// the context, its soup or forest is missing, no option is chosen or the
  /// key has no such option.
  const char16_t* GetInvocation(const CKeyContext* context) const override;
  /// The invocation text itself, without any feature wrapping.
  /// \return length + 1 (written when \p buffer holds that many); 0 when
  ///   there is no text or \p buffer is too small
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  /// The same in the context's code page (UTF-8 for a text holding U+FEFF).
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// For a type-0 record, one COptData per distinct option keyword id (first
  /// appearance wins; negative ids skipped): prototype (record name, option
  /// keyword), display = translation or else the keyword, value slot = the
  /// value id, attribute-list slot = the fourth id or else the value id.
  bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const override;
  /// For a type-0 record, its other-value ids, sign-extended, in order.
  bool GetOptionSlots(const PPDParser::EntryRecord* record, std::vector<int32_t>& list) const override;

 protected:
  CKeyOptSetting(const CKeyOptSetting&) = default;
};

#endif  // BIDI_KEYSETTINGS_KEY_OPT_SETTING_H
