// The scale factor in job code.
#include "keysettings/key_scale_range.h"

#include <vector>

#include "foundation/format.h"
#include "keysettings/code_text.h"
#include "keysettings/format_feature.h"
#include "keysettings/range_units.h"
#include "keysettings/substitute_placeholder.h"

// Puts the range's number into job code as a factor while the option text stays in the user unit.
// Both feature code getters run one template: it takes the texts from the base class, formats the
// factor, substitutes it into the invocation and passes key, value and code to FormatFeature.
// Missing texts, or a failed conversion or substitution, end the call with 0.
CKeyScaleRange::CKeyScaleRange(SoupSlotID key_slot, const RangeState& state) : CKeyRangeSetting(key_slot, state) {}

CKeyScaleRange::~CKeyScaleRange() = default;

std::unique_ptr<CKeyBaseSetting> CKeyScaleRange::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateRangeSubclass<CKeyScaleRange>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyScaleRange::Clone() const {
  // The copy constructor is protected, so std::make_unique could not call it.
  return std::unique_ptr<CKeySetting>(new CKeyScaleRange(*this));
}

template <class C>
uint32_t CKeyScaleRange::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  if (GetInvocation(context) == nullptr) return 0;
  const uint32_t text_size = GetText(context->soup, nullptr, 0);
  const std::optional<RangeCodeTexts<C>> texts = GetCodeTexts<C>(context);
  if (text_size == 0 || !texts.has_value()) return 0;
  const RangeUnit& unit = GetRangeUnit(GetState().unit_index);
  // A current of 75 in a unit with factor 1 and 0 decimals gives "0.75"; the two extra decimals
  // keep the digits that the division by 100 moves behind the point.
  const std::unique_ptr<char16_t[]> factor = FormatNew(u"%.*f", unit.decimals + 2, GetState().current / unit.factor / 100);
  const auto factor_code = CodeText<C>(context->code_page, factor != nullptr ? factor.get() : u"");
  if (!factor_code.has_value()) return 0;
  // Added in 64 bits so the sum cannot wrap. Key "*VXScale" with value "75" has a text size of 8 +
  // 1 + 2 + 1 + 1 = 13, so an 11-unit invocation gets 13 + 11 + 1 = 25 units.
  const uint32_t code_size = SizeOrZero(uint64_t{text_size} + texts->invocation.size() + 1);
  std::vector<C> code(code_size, C{0});
  if (SubstitutePlaceholder(texts->key.c_str(), factor_code->c_str(), texts->invocation.c_str(), code.data(),
                            code_size, PlaceholderEscape::kAsIs) == 0) {
    return 0;
  }
  return FormatFeature(texts->key.c_str(), texts->value.c_str(), code.data(), buffer, capacity);
}

uint32_t CKeyScaleRange::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyScaleRange::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}
