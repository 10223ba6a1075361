// The copy count as a non-PPD feature, read from the current values.
#include "keysettings/key_copies_range.h"

#include <string>

#include "keysettings/code_text.h"
#include "ppd/number_text.h"
#include "store/base_soup.h"
#include "store/kv_cache.h"
#include "store/property_table.h"

// Emits the copy count as a non-PPD feature. The number comes from the range setting stored under
// another key in the context's current values, while the divisor is this object's own unit factor.
// Both public widths run through one template, which builds the text in ASCII and widens it unit
// by unit.
CKeyCopiesRange::CKeyCopiesRange(SoupSlotID key_slot, const RangeState& state) : CKeyRangeSetting(key_slot, state) {}

CKeyCopiesRange::~CKeyCopiesRange() = default;

std::unique_ptr<CKeyBaseSetting> CKeyCopiesRange::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateRangeSubclass<CKeyCopiesRange>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyCopiesRange::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyCopiesRange(*this));
}

template <class C>
uint32_t CKeyCopiesRange::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  if (context == nullptr || context->soup == nullptr) return 0;
  if (buffer == nullptr) return kCopiesCodeSize;
  // The fixed text is 54 characters and a 32-bit count at most 11, so 66 with the NUL stays below
  // the 81 asked for.
  if (capacity < kCopiesCodeSize || context->current_values == nullptr) return 0;
  const SoupSlotID copies_key = context->soup->GetPropertySlot(VX_PROP_JPNUMCOPIES, true);
  if (copies_key < 0) return 0;
  // The cast gives null both for a key without a setting and for one that is not a range.
  const auto* copies = dynamic_cast<const CKeyRangeSetting*>(context->current_values->Get(copies_key));
  if (copies == nullptr) return 0;
  const int32_t count = PPDParser::SaturateToInt32(copies->GetState().current / GetUnitFactor());
  const std::string text =
      "%%BeginNonPPDFeature: NumCopies " + std::to_string(count) + "\r\n%%EndNonPPDFeature\r\n";
  return CopyCodeOut<C>(std::basic_string<C>(text.begin(), text.end()), buffer, capacity);
}

uint32_t CKeyCopiesRange::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyCopiesRange::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}
