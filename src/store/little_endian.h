// Little-endian 32-bit loads and stores for the store's binary forms (soup
// blob, setting values), independent of the host's byte order and alignment.
#ifndef BIDI_STORE_LITTLE_ENDIAN_H
#define BIDI_STORE_LITTLE_ENDIAN_H

#include <cstdint>

/// The unsigned 32-bit little-endian value at \p bytes (4 readable bytes).
inline uint32_t LoadLE32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

/// Writes \p value little-endian to \p bytes (4 writable bytes).
inline void StoreLE32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = static_cast<uint8_t>(value >> 16);
  bytes[3] = static_cast<uint8_t>(value >> 24);
}

#endif  // BIDI_STORE_LITTLE_ENDIAN_H
