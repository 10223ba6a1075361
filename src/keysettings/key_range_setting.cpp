// Range settings: value conversions between units, clamping, and the feature
// block that fills the value into the range's code template.
#include "keysettings/key_range_setting.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/format.h"
#include "keysettings/code_text.h"
#include "keysettings/format_feature.h"
#include "keysettings/range_units.h"
#include "keysettings/substitute_placeholder.h"
#include "ppd/number_text.h"
#include "ppd/record_bytes.h"
#include "store/base_soup.h"
#include "store/option_util.h"
#include "store/property_table.h"

// Holds a number in an internal unit and converts it to and from the key's own unit at the edges.
// Create multiplies the record's default and limits by the unit's factor, SetText does the same to
// the text it reads, and GetValueText divides again for text and code, while the binary value is
// the internal number itself. For feature code, GetCodeTexts converts key, value and template, the
// value is filled into the template, and FormatFeature wraps the result. The unit index must stay
// the one the limits were scaled with.
static constexpr uint32_t kValueSize = 8;

CKeyRangeSetting::CKeyRangeSetting(SoupSlotID key_slot, const RangeState& state)
    : CKeyBaseSetting(key_slot, -1), state_(state) {}

CKeyRangeSetting::~CKeyRangeSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeyRangeSetting::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<PPDParser::RangeFields> fields = record->AsRange();
  if (!fields.has_value()) return nullptr;
  RangeState state;
  state.invocation_slot = fields->invocation_id;
  state.unit_index = KeyUnitIndex(soup, record->NameId());
  // With a factor of 2.5, a default of 4 is stored as 10, and GetValueText divides it back to 4.
  const double factor = GetRangeUnit(state.unit_index).factor;
  state.current = factor * fields->default_value;
  state.minimum = factor * fields->minimum;
  state.maximum = factor * fields->maximum;
  return std::make_unique<CKeyRangeSetting>(record->NameId(), state);
}

std::unique_ptr<CKeySetting> CKeyRangeSetting::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyRangeSetting(*this));
}

static double RoundToThousandths(double value) { return std::floor(value * 1000 + 0.5) / 1000; }

bool CKeyRangeSetting::CompareWith(const CKeySetting* other) const {
  const auto* range = dynamic_cast<const CKeyRangeSetting*>(other);
  if (range == nullptr || !CKeySetting::CompareWith(other)) return false;
  const RangeState& theirs = range->state_;
  // Converting between units leaves small errors in the current value, so it is compared rounded:
  // 2.0001 equals 2.0004. The limits must match exactly. A NaN value makes a setting unequal even
  // to itself.
  return RoundToThousandths(state_.current) == RoundToThousandths(theirs.current) &&
         state_.minimum == theirs.minimum && state_.maximum == theirs.maximum &&
         state_.no_clamping == theirs.no_clamping && state_.unit_index == theirs.unit_index;
}

uint32_t CKeyRangeSetting::GetValue(CBaseSoup*, uint8_t* buffer, uint32_t size) const {
  if (buffer != nullptr && size >= kValueSize) PPDParser::StoreLEDouble(buffer, state_.current);
  return kValueSize;
}

uint32_t CKeyRangeSetting::SetValue(CBaseSoup*, const uint8_t* buffer, uint32_t size) {
  if (buffer == nullptr || size < kValueSize) return 0;
  // The number is taken as it comes, in the internal unit and without clamping, so a caller passes
  // what GetValue gave or a value already scaled and in range.
  state_.current = PPDParser::LoadLEDouble(buffer);
  return kValueSize;
}

double CKeyRangeSetting::GetUnitFactor() const { return GetRangeUnit(state_.unit_index).factor; }

std::u16string CKeyRangeSetting::GetValueText() const {
  // Whole numbers print without decimals and others with six: 12 gives "12" and 12.5 gives
  // "12.500000". A quotient that misses a whole number by a rounding error counts as fractional
  // and can appear as "3.000000".
  const double value = state_.current / GetUnitFactor();
  // NaN counts as fractional, so it is shown like any "%f" value.
  const std::unique_ptr<char16_t[]> text =
      value != std::trunc(value) ? FormatNew(u"%f", value) : FormatNew(u"%.*f", 0, value);
  return text != nullptr ? std::u16string(text.get()) : std::u16string();
}

uint32_t CKeyRangeSetting::GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const {
  if (soup == nullptr) return 0;
  const char16_t* key = key_slot_ >= 0 ? soup->GetString(key_slot_) : nullptr;
  if (key == nullptr || key[0] == 0) return 0;
  const std::u16string_view key_text(key);
  const std::u16string value_text = GetValueText();
  // A key of 2 units and the value "12" need 2 + 2 + 3 = 7, the 3 being the NUL after the key and
  // the two at the end.
  const uint32_t needed = SizeOrZero(uint64_t{key_text.size()} + value_text.size() + 3);
  if (buffer != nullptr && needed != 0 && needed <= capacity) {
    char16_t* out = std::copy(key_text.begin(), key_text.end(), buffer);
    *out++ = 0;
    out = std::copy(value_text.begin(), value_text.end(), out);
    *out++ = 0;
    *out = 0;
  }
  return needed;
}

int CKeyRangeSetting::SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>*, const char16_t*,
                              const char16_t* value_text) {
  if (soup == nullptr || value_text == nullptr) return 0;
  // Scaling comes before the limits are applied because they are stored scaled. With a factor of
  // 2.5 and a maximum of 10 in the key's unit, the stored maximum is 25, so "12" becomes 30 and is
  // cut to 25.
  double value = PPDParser::ReadDoublePrefix(value_text) * GetUnitFactor();
  if (state_.no_clamping == 0) {
    if (value < state_.minimum) value = state_.minimum;
    if (value > state_.maximum) value = state_.maximum;
  }
  state_.current = value;
  return 1;
}

const char16_t* CKeyRangeSetting::GetInvocation(const CKeyContext* context) const {
  if (context == nullptr || context->soup == nullptr || state_.invocation_slot < 0) return nullptr;
  return context->soup->GetString(state_.invocation_slot);
}

const char16_t* CKeyRangeSetting::KeyText(const CKeyContext* context) const {
  if (context == nullptr || context->soup == nullptr || key_slot_ < 0) return nullptr;
  const char16_t* key = context->soup->GetString(key_slot_);
  return key != nullptr && key[0] != 0 ? key : nullptr;
}

// True when the value is at or below its minimum and the key has the NOMIN attribute; FeatureCode
// then writes nothing. It dereferences the soup without a test, so callers must have checked the
// context.
bool CKeyRangeSetting::AtFlaggedMinimum(const CKeyContext& context) const {
  const double factor = GetUnitFactor();
  // DBL_MIN is the smallest positive normal double, not the most negative one. Without clamping,
  // the test below therefore holds for zero and negative values, while 0.1 fails it.
  const double minimum = state_.no_clamping != 0 ? DBL_MIN : state_.minimum / factor;
  // This comparison spares the attribute lookup for values above the minimum.
  if (state_.current / factor > minimum) return false;
  COptionUtil options(context.soup, context.forest);
  return options.HasAttribute(context.soup->GetPropertySlot(VX_PROP_PPXFLAGS, true), key_slot_,
                              context.soup->GetPropertySlot(VX_PROP_NOMIN, true)) == 1;
}

template <class C>
std::optional<RangeCodeTexts<C>> CKeyRangeSetting::GetCodeTexts(const CKeyContext* context) const {
  const char16_t* key = KeyText(context);
  if (key == nullptr) return std::nullopt;
  const char16_t* invocation = GetInvocation(context);
  auto key_code = CodeText<C>(context->code_page, key);
  auto value_code = CodeText<C>(context->code_page, GetValueText());
  auto invocation_code = CodeText<C>(context->code_page, invocation != nullptr ? invocation : u"");
  // The three texts are handed out together or not at all. A missing template has become an empty
  // text above and is no failure.
  if (!key_code || !value_code || !invocation_code) return std::nullopt;
  return RangeCodeTexts<C>{std::move(*key_code), std::move(*value_code), std::move(*invocation_code)};
}

// The template's body is in this source file, so code in other sources can link only to the forms
// instantiated here.
template std::optional<RangeCodeTexts<char>> CKeyRangeSetting::GetCodeTexts(const CKeyContext*) const;
template std::optional<RangeCodeTexts<char16_t>> CKeyRangeSetting::GetCodeTexts(const CKeyContext*) const;

template <class C>
uint32_t CKeyRangeSetting::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  // The order matters: KeyText is null without a context or soup, so AtFlaggedMinimum runs only
  // when both exist.
  if (KeyText(context) == nullptr || AtFlaggedMinimum(*context)) return 0;
  const std::optional<RangeCodeTexts<C>> texts = GetCodeTexts<C>(context);
  if (!texts.has_value()) return 0;
  const C* key = texts->key.c_str();
  const C* value = texts->value.c_str();
  // The first call has no buffer and only measures; the second fills a buffer of that size.
  const uint32_t code_size = SubstitutePlaceholder(key, value, texts->invocation.c_str(), static_cast<C*>(nullptr),
                                                   0, PlaceholderEscape::kAsIs);
  // The extra zero element keeps the buffer from being empty: with a code_size of 0, FormatFeature
  // still receives a valid empty string.
  std::vector<C> code(code_size + 1, C{0});
  SubstitutePlaceholder(key, value, texts->invocation.c_str(), code.data(), code_size, PlaceholderEscape::kAsIs);
  return FormatFeature(key, value, code.data(), buffer, capacity);
}

uint32_t CKeyRangeSetting::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyRangeSetting::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}

bool CKeyRangeSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>&) const {
  return record != nullptr;
}

// Two settings whose current values round to the same thousandth, with all else alike, count as
// equal here, and Differs is then false.
bool CKeyRangeSetting::Equals(const CKeyRangeSetting* other) const { return CompareWith(other); }

bool CKeyRangeSetting::Differs(const CKeyRangeSetting* other) const { return !Equals(other); }
