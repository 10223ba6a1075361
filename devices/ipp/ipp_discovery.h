// DNS-SD discovery of IPP printers through the avahi daemon: _ipp._tcp and
// _ipps._tcp are browsed and every service found is resolved.
#ifndef DEVICES_IPP_IPP_DISCOVERY_H
#define DEVICES_IPP_IPP_DISCOVERY_H

#include <cstdint>
#include <optional>
#include <string>

namespace vxipp {

/// Longest browse, default browse, and most printers reported.
inline constexpr std::int32_t kMaxBrowseMs = 30000;
inline constexpr std::int32_t kDefaultBrowseMs = 2000;
inline constexpr std::size_t kMaxDiscovered = 1000;

/// One line per printer whose service name holds \p filter (ASCII case
/// ignored; empty matches all), '\n' between lines:
///   printer=NAME address=HOST:PORT uri=URI model="MAKE AND MODEL"
/// \p domain empty means the local domain. The browse ends after \p browse_ms
/// (0 or less: kDefaultBrowseMs; at most kMaxBrowseMs) or earlier, once the
/// daemon has reported everything it knows and each service is resolved.
/// Nullopt when the daemon cannot be reached or a browse fails.
std::optional<std::string> DiscoverPrinters(const std::string& filter, const std::string& domain,
                                            std::int32_t browse_ms);

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_DISCOVERY_H
