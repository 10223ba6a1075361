// Little-endian writer that appends to a byte vector; the counterpart of
// WireReader for PDUs and NDR stubs.
#ifndef BIDI_RPC_WIRE_WRITER_H
#define BIDI_RPC_WIRE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rpc {

/// Appends to \p out (which it does not own). Alignment is relative to the
/// size \p out had when the writer was made, so a stub written after a PDU
/// header aligns from the stub's first byte.
class WireWriter {
 public:
  explicit WireWriter(std::vector<std::byte>& out) : out_(out), base_(out.size()) {}

  /// Appends zero bytes up to the next multiple of \p n (a power of two).
  void Align(size_t n);
  void U8(uint8_t v) { out_.push_back(static_cast<std::byte>(v)); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  /// UTF-16 units, little-endian, grown in one step.
  void Units(std::u16string_view units);
  void Bytes(std::span<const std::byte> bytes);
  void Zeros(size_t n) { out_.insert(out_.end(), n, std::byte{0}); }
  /// Overwrites two bytes at absolute index \p at of the vector.
  void PatchU16(size_t at, uint16_t v);

  /// Bytes written since the writer was made.
  size_t Size() const { return out_.size() - base_; }
  /// Absolute index of the next byte in the vector.
  size_t End() const { return out_.size(); }

 private:
  std::vector<std::byte>& out_;
  size_t base_;
};

}  // namespace rpc

#endif
