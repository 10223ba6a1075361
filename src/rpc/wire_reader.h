// Bounds-checked little-endian reader over a byte span, used for PDU headers,
// PDU bodies and NDR stubs alike.
//
// The reader's error is sticky: after the first read that would run past the
// end (or a caller's Fail()), every later read returns zero and the position
// stays where it was, so a run of reads is checked once at the end.
#ifndef BIDI_RPC_WIRE_READER_H
#define BIDI_RPC_WIRE_READER_H

#include <cstddef>
#include <cstdint>
#include <span>

namespace rpc {

/// Sequential reader of little-endian integers and byte runs.
/// Alignment is relative to the first byte of the span.
class WireReader {
 public:
  explicit WireReader(std::span<const std::byte> data) : data_(data) {}

  /// Skips padding up to the next multiple of \p n (a power of two); fails
  /// when the padding runs past the end.
  void Align(size_t n);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  /// The next \p n bytes, or an empty span (and failure) when fewer remain.
  std::span<const std::byte> Bytes(size_t n);
  void Skip(size_t n) { (void)Bytes(n); }
  /// Marks the read as failed (a value was out of range).
  void Fail() { failed_ = true; }

  [[nodiscard]] bool Ok() const { return !failed_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }

 private:
  /// True when \p n more bytes are there; sets the sticky error otherwise.
  bool Need(size_t n);

  std::span<const std::byte> data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace rpc

#endif
