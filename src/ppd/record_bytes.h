// Little-endian 16-bit and 64-bit fields of compiled entry and constraint
// records (the 32-bit ones come from store/little_endian.h), independent of
// the host's byte order and alignment.
#ifndef BIDI_PPD_RECORD_BYTES_H
#define BIDI_PPD_RECORD_BYTES_H

#include <bit>
#include <cstdint>

#include "store/little_endian.h"

namespace PPDParser {

/// The unsigned 16-bit value at \p bytes (2 readable bytes).
inline std::uint16_t LoadLE16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

/// Writes \p value to \p bytes (2 writable bytes).
inline void StoreLE16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

/// The IEEE double at \p bytes (8 readable bytes).
inline double LoadLEDouble(const std::uint8_t* bytes) {
  const std::uint64_t bits = std::uint64_t{LoadLE32(bytes)} | std::uint64_t{LoadLE32(bytes + 4)} << 32;
  return std::bit_cast<double>(bits);
}

/// Writes \p value as an IEEE double to \p bytes (8 writable bytes).
inline void StoreLEDouble(std::uint8_t* bytes, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  StoreLE32(bytes, static_cast<std::uint32_t>(bits));
  StoreLE32(bytes + 4, static_cast<std::uint32_t>(bits >> 32));
}

}  // namespace PPDParser

#endif  // BIDI_PPD_RECORD_BYTES_H
