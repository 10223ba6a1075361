// CKeyScaleRange: the range setting of "*VXScale", whose job code carries the
// scale as a factor (75 % as 0.75) rather than as the percentage shown.
#ifndef BIDI_KEYSETTINGS_KEY_SCALE_RANGE_H
#define BIDI_KEYSETTINGS_KEY_SCALE_RANGE_H

#include "keysettings/key_range_setting.h"

class CKeyScaleRange : public CKeyRangeSetting {
 public:
  CKeyScaleRange(SoupSlotID key_slot, const RangeState& state);
  ~CKeyScaleRange() override;

  /// Creator for the key "*VXScale": a range setting made from \p record
  /// turned into a scale range; null when \p record is not a range.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  /// One feature block whose code is the invocation with the value / 100
  /// (decimals of the unit + 2, "." as point) substituted for "<KEY>", and
  /// whose option is the value text. 0 without key text or invocation, and
  /// when the substituted code does not fit its buffer of GetText size +
  /// invocation length + 1 units.
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;

 protected:
  CKeyScaleRange(const CKeyScaleRange&) = default;

 private:
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
};

#endif  // BIDI_KEYSETTINGS_KEY_SCALE_RANGE_H
