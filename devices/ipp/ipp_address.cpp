// Parsing the printer addresses the IPP device library accepts.
#include "ipp_address.h"

#include <charconv>

#include "ipp_text.h"

namespace vxipp {

// Turns address text into a PrinterAddress and back into one canonical URI. ParseAddress looks for
// a scheme, hands the host and port part to ParseAuthority and checks the path itself; each
// character test admits a fixed ASCII set, and one character outside it fails the whole parse. Uri
// is the way back: it writes the port even when it is 631 and puts brackets round a host that
// holds a colon, so a bare host and its full spelling give the same string.
std::string PrinterAddress::Uri() const {
  const bool v6 = host.find(':') != std::string::npos;
  std::string uri = secure ? "ipps://" : "ipp://";
  uri += v6 ? "[" + host + "]" : host;
  return uri + ":" + std::to_string(port) + resource;
}

static bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

static bool IsHexOrColon(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

// Path characters of a URI, less those that would start a query or fragment.
static bool IsPathChar(char c) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned, the second test catches them.
  if (c <= ' ' || c >= 0x7F) return false;
  return c != '?' && c != '#' && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' &&
         c != '`' && c != '{' && c != '|' && c != '}';
}

// HOST[:PORT] into \p out; false when malformed.
static bool ParseAuthority(std::string_view text, PrinterAddress& out) {
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    // A closing bracket at index 1 means the brackets are empty.
    if (close == std::string_view::npos || close == 1) return false;
    const std::string_view host = text.substr(1, close - 1);
    for (char c : host) {
      if (!IsHexOrColon(c)) return false;
    }
    out.host = host;
    text.remove_prefix(close + 1);
    if (!text.empty()) {
      if (text[0] != ':') return false;
      port = text.substr(1);
      if (port.empty()) return false;
    }
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails: fe80::1 gives host
    // fe80 and port text :1, which is no number.
    const std::size_t colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (host.empty()) return false;
    for (char c : host) {
      if (!IsHostChar(c)) return false;
    }
    out.host = host;
    if (colon != std::string_view::npos) {
      port = text.substr(colon + 1);
      if (port.empty()) return false;
    }
  }
  if (port.empty()) return true;
  unsigned value = 0;
  const char* end = port.data() + port.size();
  const auto [ptr, ec] = std::from_chars(port.data(), end, value);
  // from_chars stops at the first non-digit, so ptr must have reached the end: 8631 passes, 86x1
  // stops early and 70000 is out of range. A number too big for unsigned sets ec.
  if (ec != std::errc() || ptr != end || value == 0 || value > 65535) return false;
  out.port = static_cast<std::uint16_t>(value);
  return true;
}

std::optional<PrinterAddress> ParseAddress(std::string_view text) {
  if (text.empty() || text.size() > kMaxAddressBytes) return std::nullopt;
  PrinterAddress address;
  const std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) {
    if (text.find('/') != std::string_view::npos || !ParseAuthority(text, address)) {
      return std::nullopt;
    }
    address.resource = "/ipp/print";
    return address;
  }
  const std::string_view scheme = text.substr(0, scheme_end);
  if (EqualsIgnoringCase(scheme, "ipps")) {
    address.secure = true;
  } else if (!EqualsIgnoringCase(scheme, "ipp")) {
    return std::nullopt;
  }
  text.remove_prefix(scheme_end + 3);
  const std::size_t slash = text.find('/');
  // After a scheme the path is required, though a single slash is enough.
  if (slash == std::string_view::npos || !ParseAuthority(text.substr(0, slash), address)) {
    return std::nullopt;
  }
  const std::string_view path = text.substr(slash);
  for (char c : path) {
    if (!IsPathChar(c)) return std::nullopt;
  }
  address.resource = path;
  return address;
}

}  // namespace vxipp
