// Bounds checks compare against the bytes remaining, never pos_ + n, so no
// count read off the wire can wrap the position.
#include "rpc/wire_reader.h"

namespace rpc {

bool WireReader::Need(size_t n) {
  if (failed_ || n > data_.size() - pos_) {
    failed_ = true;
    return false;
  }
  return true;
}

void WireReader::Align(size_t n) {
  size_t pad = (n - pos_ % n) % n;
  if (Need(pad)) pos_ += pad;
}

uint8_t WireReader::U8() {
  if (!Need(1)) return 0;
  return static_cast<uint8_t>(data_[pos_++]);
}

uint16_t WireReader::U16() {
  if (!Need(2)) return 0;
  uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(data_[pos_]) |
                                     static_cast<uint8_t>(data_[pos_ + 1]) << 8);
  pos_ += 2;
  return v;
}

uint32_t WireReader::U32() {
  if (!Need(4)) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(data_[pos_ + i]);
  pos_ += 4;
  return v;
}

std::span<const std::byte> WireReader::Bytes(size_t n) {
  if (!Need(n)) return {};
  auto out = data_.subspan(pos_, n);
  pos_ += n;
  return out;
}

}  // namespace rpc
