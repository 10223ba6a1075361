// Appending little-endian values to a byte vector.
#include "rpc/wire_writer.h"

#include <bit>

namespace rpc {

void WireWriter::Align(size_t n) { Zeros((n - Size() % n) % n); }

// Values go out as they lie in memory: the host is little-endian, as the
// data representation we announce.
static_assert(std::endian::native == std::endian::little);

// Appends the bytes of \p value as they lie in memory.
template <class T>
static void Append(std::vector<std::byte>& out, const T* value, size_t count) {
  const auto* bytes = reinterpret_cast<const std::byte*>(value);
  out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

void WireWriter::U16(uint16_t v) { Append(out_, &v, 1); }

void WireWriter::U32(uint32_t v) { Append(out_, &v, 1); }

void WireWriter::Units(std::u16string_view units) { Append(out_, units.data(), units.size()); }

void WireWriter::Bytes(std::span<const std::byte> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void WireWriter::PatchU16(size_t at, uint16_t v) {
  out_[at] = static_cast<std::byte>(v);
  out_[at + 1] = static_cast<std::byte>(v >> 8);
}

}  // namespace rpc
