// UUIDs and presentation syntax identifiers as they travel in PDUs and stubs.
//
// A Uuid holds the 16 bytes in NDR little-endian form (the first three fields
// byte-swapped from the text form), so comparing wire bytes is comparing ids.
#ifndef BIDI_RPC_UUID_H
#define BIDI_RPC_UUID_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rpc {

struct Uuid {
  std::array<std::byte, 16> bytes{};

  bool IsNil() const { return bytes == std::array<std::byte, 16>{}; }
  friend bool operator==(const Uuid&, const Uuid&) = default;

  /// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (either case); returns the
  /// nil UUID for anything else.
  static constexpr Uuid FromString(std::string_view text);
  /// A fresh random (version 4) UUID.
  static Uuid Random();
};

/// An interface or transfer syntax: UUID plus major and minor version
/// (20 bytes on the wire).
struct SyntaxId {
  Uuid uuid;
  uint16_t major = 0;
  uint16_t minor = 0;
  friend bool operator==(const SyntaxId&, const SyntaxId&) = default;
};

namespace detail {
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

constexpr Uuid Uuid::FromString(std::string_view text) {
  // Byte order of the text's hex pairs in the NDR form: the 32-bit, and the
  // two 16-bit fields are reversed.
  constexpr int kWireIndex[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  Uuid out;
  if (text.size() != 36) return Uuid{};
  size_t pos = 0;
  for (int i = 0; i < 16; ++i) {
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
      if (text[pos] != '-') return Uuid{};
      ++pos;
    }
    int hi = detail::HexValue(text[pos]);
    int lo = detail::HexValue(text[pos + 1]);
    if (hi < 0 || lo < 0) return Uuid{};
    out.bytes[kWireIndex[i]] = static_cast<std::byte>(hi << 4 | lo);
    pos += 2;
  }
  return out;
}

/// NDR 2.0, the only transfer syntax this runtime speaks.
inline constexpr SyntaxId kNdr20Syntax{
    Uuid::FromString("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};
/// NDR64, recognised only to be refused.
inline constexpr SyntaxId kNdr64Syntax{
    Uuid::FromString("71710533-beba-4937-8319-b5dbef9ccc36"), 1, 0};

}  // namespace rpc

#endif
