// Printer addresses the IPP device library accepts:
//   ipp://HOST[:PORT]/PATH, ipps://HOST[:PORT]/PATH, or a bare HOST[:PORT]
//   meaning ipp://HOST:631/ipp/print.
#ifndef DEVICES_IPP_IPP_ADDRESS_H
#define DEVICES_IPP_IPP_ADDRESS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxipp {

struct PrinterAddress {
  bool secure = false;  ///< ipps
  std::string host;     ///< a name, an IPv4 address or an IPv6 address without brackets
  std::uint16_t port = 631;
  std::string resource;  ///< the path, starting with '/'

  /// The printer URI, e.g. "ipp://127.0.0.1:8631/ipp/print".
  std::string Uri() const;
};

/// Longest address accepted.
inline constexpr std::size_t kMaxAddressBytes = 1024;

/// Parses \p text; nullopt for anything else (user info, queries, fragments,
/// blanks or control characters, ports outside 1..65535, empty hosts).
std::optional<PrinterAddress> ParseAddress(std::string_view text);

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_ADDRESS_H
