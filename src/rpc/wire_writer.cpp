// Appending little-endian values to a byte vector.
#include "rpc/wire_writer.h"

#include <bit>

namespace rpc {

void WireWriter::Align(size_t n) { Zeros((n - Size() % n) % n); }

// Values go out as they lie in memory: the host is little-endian, as the
// data representation we announce.
static_assert(std::endian::native == std::endian::little);

void WireWriter::U16(uint16_t v) { Bytes(std::as_bytes(std::span(&v, 1))); }

void WireWriter::U32(uint32_t v) { Bytes(std::as_bytes(std::span(&v, 1))); }

void WireWriter::Units(std::u16string_view units) { Bytes(std::as_bytes(std::span(units))); }

void WireWriter::Bytes(std::span<const std::byte> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void WireWriter::PatchU16(size_t at, uint16_t v) {
  out_[at] = static_cast<std::byte>(v);
  out_[at + 1] = static_cast<std::byte>(v >> 8);
}

}  // namespace rpc
