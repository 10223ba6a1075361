// Appending little-endian values to a byte vector.
#include "rpc/wire_writer.h"

#include <bit>
#include <cstring>

namespace rpc {

void WireWriter::Align(size_t n) { Zeros((n - Size() % n) % n); }

void WireWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void WireWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

// UTF-16 units go out as they lie in memory: the host is little-endian, as
// the data representation we announce.
static_assert(std::endian::native == std::endian::little);

void WireWriter::Units(std::u16string_view units) {
  if (units.empty()) return;
  std::size_t at = out_.size();
  out_.resize(at + units.size() * 2);
  std::memcpy(out_.data() + at, units.data(), units.size() * 2);
}

void WireWriter::Bytes(std::span<const std::byte> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void WireWriter::PatchU16(size_t at, uint16_t v) {
  out_[at] = static_cast<std::byte>(v);
  out_[at + 1] = static_cast<std::byte>(v >> 8);
}

}  // namespace rpc
