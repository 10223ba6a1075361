// The library's own names for the PPD keys it reports, and how a
// configuration's aliases turn them into the keys of a vendor's PPD.
#ifndef DEVICES_IPP_LOGICAL_KEYS_H
#define DEVICES_IPP_LOGICAL_KEYS_H

#include <string_view>

#include "device_records.h"

namespace vxipp {

inline constexpr std::string_view kPageSize = "PageSize";
inline constexpr std::string_view kInputSlot = "InputSlot";
inline constexpr std::string_view kMediaType = "MediaType";
inline constexpr std::string_view kDuplex = "Duplex";
inline constexpr std::string_view kOutputBin = "OutputBin";
inline constexpr std::string_view kColorModel = "ColorModel";
inline constexpr std::string_view kPrintQuality = "cupsPrintQuality";
inline constexpr std::string_view kResolution = "Resolution";

/// The PPD key standing for \p logical_key (its alias, else the same name),
/// or null when the PPD has no such key.
inline const PpdKey* FindLogicalKey(const Naming& naming, std::string_view logical_key) {
  const auto alias = naming.aliases.find(logical_key);
  return naming.ppd.FindKey(alias == naming.aliases.end() ? logical_key : alias->second);
}

}  // namespace vxipp

#endif  // DEVICES_IPP_LOGICAL_KEYS_H
