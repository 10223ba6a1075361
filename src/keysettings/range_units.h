// The units of range settings: how a key's user value maps to the internal
// value (points for lengths), and which unit a key uses.
#ifndef BIDI_KEYSETTINGS_RANGE_UNITS_H
#define BIDI_KEYSETTINGS_RANGE_UNITS_H

#include <cstdint>

#include "store/soup_slot_id.h"

class CBaseSoup;

/// One row of the unit table.
struct RangeUnit {
  double factor;          ///< internal value = user value x factor
  std::int32_t decimals;  ///< decimals shown in the unit
};

/// Rows of the unit table: 0 no units, 1 inches, 2 millimetres, 3 points,
/// 4 decipoints, 5 centipoints.
inline constexpr std::int32_t kRangeUnitCount = 6;
inline constexpr std::int32_t kUnitNone = 0;
inline constexpr std::int32_t kUnitPoints = 3;

/// The row of unit \p index; an index outside the table gives points.
const RangeUnit& GetRangeUnit(std::int32_t index);

/// The unit of the key \p key_slot: "*num copies" and "*VXScale" have no
/// units, "*VXBookMargin" and "*VXBookSpine" are in millimetres, every other
/// key (and every key without a soup) in points. The keys' texts are
/// resolved in that order, each added to \p soup, until one matches; a
/// negative key slot resolves nothing.
std::int32_t KeyUnitIndex(CBaseSoup* soup, SoupSlotID key_slot);

#endif  // BIDI_KEYSETTINGS_RANGE_UNITS_H
