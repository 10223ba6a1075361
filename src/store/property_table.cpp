// The constant rows behind GetPropertyRow.
#include "store/property_table.h"

#define BIDI_PROPERTY_ROW(number, text, name) PropertyRow{number, u"" text, u"" #name},
static constexpr PropertyRow kPropertyRows[] = {BIDI_PROPERTY_ROWS(BIDI_PROPERTY_ROW)};
#undef BIDI_PROPERTY_ROW

static_assert(sizeof(kPropertyRows) / sizeof(kPropertyRows[0]) == kPropertyCount);

static constexpr bool RowsAreNumberedInOrder() {
  for (int32_t i = 0; i < kPropertyCount; ++i) {
    if (kPropertyRows[i].number != kFirstPropertyNumber + i) return false;
  }
  return true;
}
static_assert(RowsAreNumberedInOrder(), "row n must describe property 5000 + n");

const PropertyRow* GetPropertyRow(int32_t number) {
  // Subtract in 64 bits so that INT32_MIN cannot overflow.
  const int64_t index = int64_t{number} - kFirstPropertyNumber;
  if (index < 0 || index >= kPropertyCount) return nullptr;
  return &kPropertyRows[index];
}
