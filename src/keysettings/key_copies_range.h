// CKeyCopiesRange: the range setting of "*VX_NUMCOPIES", whose job code is a
// non-PPD feature carrying the current copy count of "*num copies".
#ifndef BIDI_KEYSETTINGS_KEY_COPIES_RANGE_H
#define BIDI_KEYSETTINGS_KEY_COPIES_RANGE_H

#include "keysettings/key_range_setting.h"

class CKeyCopiesRange : public CKeyRangeSetting {
 public:
  /// Size asked for by the feature-code operations, an upper bound.
  static constexpr uint32_t kCopiesCodeSize = 81;

  CKeyCopiesRange(SoupSlotID key_slot, const RangeState& state);
  ~CKeyCopiesRange() override;

  /// Creator for the key "*VX_NUMCOPIES": a range setting made from
  /// \p record turned into a copies range; null when \p record is not a range.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  /// "%%BeginNonPPDFeature: NumCopies N" and "%%EndNonPPDFeature", each
  /// ended by CR LF, where N is the current value of the range setting of
  /// "*num copies" in the context's current values divided by this setting's
  /// unit factor, truncated.
  /// \return with a null buffer kCopiesCodeSize (0 without context or soup);
  ///   with a buffer the length + 1, or 0 when \p capacity is below
  ///   kCopiesCodeSize or "*num copies" has no range setting
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;

 protected:
  CKeyCopiesRange(const CKeyCopiesRange&) = default;

 private:
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
};

#endif  // BIDI_KEYSETTINGS_KEY_COPIES_RANGE_H
