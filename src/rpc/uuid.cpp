// UUIDs from text and in wire order.
#include "rpc/uuid.h"

#include <random>

namespace rpc {

Uuid Uuid::Random() {
  // random_device reads the kernel's generator; handles must not be guessable
  // by another client of the same server.
  thread_local std::random_device device;
  Uuid out;
  for (size_t i = 0; i < out.bytes.size(); i += 4) {
    uint32_t word = device();
    for (size_t k = 0; k < 4; ++k) out.bytes[i + k] = static_cast<std::byte>(word >> (8 * k));
  }
  // Version 4 in the high nibble of the third field (wire byte 7), variant
  // 10xx in wire byte 8.
  out.bytes[7] = (out.bytes[7] & std::byte{0x0f}) | std::byte{0x40};
  out.bytes[8] = (out.bytes[8] & std::byte{0x3f}) | std::byte{0x80};
  return out;
}

}  // namespace rpc
