// CKeyRangeSetting: the setting of a key whose value is a number within
// bounds (a margin, a scale, a copy count). The number is held in internal
// units (points for lengths) and shown as text in the key's user unit.
#ifndef BIDI_KEYSETTINGS_KEY_RANGE_SETTING_H
#define BIDI_KEYSETTINGS_KEY_RANGE_SETTING_H

#include <string>

#include "keysettings/key_base_setting.h"

class CBaseSoup;

/// The fields of a range setting after its slots.
struct RangeState {
  SoupSlotID invocation_slot = -1;  ///< code template of the range
  int32_t unit_index = 3;           ///< row of the unit table
  int32_t no_clamping = 0;          ///< 1: SetText keeps values outside the bounds
  double current = 0;               ///< internal units
  double minimum = 0;               ///< internal units
  double maximum = 0;               ///< internal units
};

/// A range's texts as job code of unit type C.
template <class C>
struct RangeCodeTexts {
  std::basic_string<C> key;
  std::basic_string<C> value;       ///< GetValueText
  std::basic_string<C> invocation;  ///< empty without one
};

/// The value slot stays -1; the number is the value.
class CKeyRangeSetting : public CKeyBaseSetting {
 public:
  CKeyRangeSetting(SoupSlotID key_slot, const RangeState& state);
  ~CKeyRangeSetting() override;

  /// Creator for range and float range records (types 1, 2): key slot =
  /// name id, invocation = invocation id, unit from the key (KeyUnitIndex,
  /// which may add key texts to \p soup), current, minimum and maximum =
  /// the record's default, first and second numbers times the unit factor.
  /// Null for a null record or another type.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  std::unique_ptr<CKeySetting> Clone() const override;
  using CKeySetting::Differs;
  using CKeySetting::Equals;
  /// True when \p other is a range setting of the same class, key and value
  /// slot whose current value agrees to three decimals (rounded half up) and
  /// whose bounds, unit and clamping flag are equal.
  bool CompareWith(const CKeySetting* other) const override;
  /// The current value as an 8-byte little-endian IEEE double, written when
  /// \p size >= 8. \return 8
  uint32_t GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const override;
  /// Reads a value written by GetValue, unclamped. \return 8, or 0 (nothing
  /// changed) when \p buffer is null or \p size < 8
  uint32_t SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) override;
  /// Key text, NUL, value text (GetValueText), NUL, NUL.
  /// \return the characters needed, written when they fit in \p capacity;
  ///   0 without a soup or without key text
  uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const override;
  /// Reads the number at the start of \p value_text (decimal, "." as the
  /// point, whatever the process locale), converts it from the user unit and
  /// clamps it to the bounds unless clamping is off.
  /// \return 1, or 0 when \p soup or \p value_text is null
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest,
              const char16_t* key_text, const char16_t* value_text) override;
  /// The soup's text of the invocation slot; null without one.
  const char16_t* GetInvocation(const CKeyContext* context) const override;
  /// One feature block: the key, the value text as option, and the
  /// invocation with the value text substituted for "<KEY>". 0 without key
  /// text, and when the value is at the minimum and the key carries the
  /// "NoMin" attribute (directly or through "*DAVFlags").
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  /// True when \p record is given; adds nothing.
  bool GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const override;
  /// CompareWith(\p other).
  virtual bool Equals(const CKeyRangeSetting* other) const;
  /// !Equals(\p other).
  virtual bool Differs(const CKeyRangeSetting* other) const;

  /// The value in the user unit: "%f" when it has a fractional part, else
  /// without decimals; "." is the decimal point.
  std::u16string GetValueText() const;
  const RangeState& GetState() const { return state_; }
  /// Factor of the setting's unit.
  double GetUnitFactor() const;

 protected:
  CKeyRangeSetting(const CKeyRangeSetting&) = default;
  /// The key text in the context's soup, or null when there is none.
  const char16_t* KeyText(const CKeyContext* context) const;
  /// Key, value and invocation texts in the context's code page (for char)
  /// or as UTF-16; nullopt without key text or when a conversion fails.
  template <class C>
  std::optional<RangeCodeTexts<C>> GetCodeTexts(const CKeyContext* context) const;

 private:
  template <class C>
  uint32_t FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const;
  bool AtFlaggedMinimum(const CKeyContext& context) const;

  RangeState state_;
};

/// Builds a range setting from \p record and then one of class \p T from it
/// (same key and state, clamping on); null when \p record gives no range.
template <class T>
std::unique_ptr<CKeyBaseSetting> CreateRangeSubclass(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  const std::unique_ptr<CKeyBaseSetting> base = CKeyRangeSetting::Create(soup, record);
  const auto* range = dynamic_cast<const CKeyRangeSetting*>(base.get());
  if (range == nullptr) return nullptr;
  RangeState state = range->GetState();
  state.no_clamping = 0;
  return std::make_unique<T>(range->GetKeySlot(), state);
}

#endif  // BIDI_KEYSETTINGS_KEY_RANGE_SETTING_H
