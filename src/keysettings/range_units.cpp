// The unit table and the keys with units of their own.
#include "keysettings/range_units.h"

#include "store/base_soup.h"
#include "store/property_table.h"

static constexpr RangeUnit kRangeUnits[kRangeUnitCount] = {
    {1.0, 0},                 // "No Units"
    {72.0, 3},                // "Inches"
    {72.0 / 25.4, 1},         // "MM"
    {1.0, 2},                 // "Points"
    {0.1, 0},                 // "DeciPoints"
    {0.01, 0},                // "CentiPoints"
};

namespace {

struct KeyUnit {
  std::int32_t property;
  std::int32_t unit;
};

}  // namespace

// Searched in this order; the order fixes which texts a lookup adds.
static constexpr KeyUnit kKeyUnits[] = {
    {VX_PROP_JPNUMCOPIES, kUnitNone},
    {VX_PROP_BOOKLET_MARGIN, 2},
    {VX_LOCAL_PROP_SPINE, 2},
    {VX_LOCAL_PROP_SCALE, kUnitNone},
};

const RangeUnit& GetRangeUnit(std::int32_t index) {
  if (index < 0 || index >= kRangeUnitCount) return kRangeUnits[kUnitPoints];
  return kRangeUnits[index];
}

std::int32_t KeyUnitIndex(CBaseSoup* soup, SoupSlotID key_slot) {
  if (soup == nullptr || key_slot < 0) return kUnitPoints;
  for (const KeyUnit& key : kKeyUnits) {
    if (soup->GetPropertySlot(key.property, true) == key_slot) return key.unit;
  }
  return kUnitPoints;
}
