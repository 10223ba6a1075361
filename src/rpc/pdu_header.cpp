// Reading and writing the common PDU header.
#include "rpc/pdu_header.h"

#include "rpc/wire_reader.h"

namespace rpc {

static constexpr uint8_t kRpcVersion = 5;
// Integer order little-endian, characters ASCII. The floating-point byte is
// ignored: nothing we exchange carries floats.
static constexpr uint8_t kDrepLittleAscii = 0x10;

DecodeError PullHeader(std::span<const std::byte> bytes, PduHeader& header) {
  if (bytes.size() < kHeaderSize) return DecodeError::kTruncated;
  WireReader r(bytes);
  uint8_t version = r.U8();
  header.minor_version = r.U8();
  header.type = r.U8();
  header.flags = r.U8();
  uint8_t drep = r.U8();
  r.Skip(3);
  header.frag_length = r.U16();
  header.auth_length = r.U16();
  header.call_id = r.U32();
  // Clients may announce minor version 1; both mean the same PDUs.
  if (version != kRpcVersion || header.minor_version > 1) return DecodeError::kBadHeader;
  if (drep != kDrepLittleAscii) return DecodeError::kBadHeader;
  if (header.frag_length < kHeaderSize) return DecodeError::kBadHeader;
  return DecodeError::kNone;
}

size_t PushHeader(WireWriter& w, PduType type, uint8_t flags, uint32_t call_id) {
  size_t start = w.End();
  w.U8(kRpcVersion);
  w.U8(0);
  w.U8(static_cast<uint8_t>(type));
  w.U8(flags);
  w.U8(kDrepLittleAscii);
  w.Zeros(3);
  w.U16(0);  // frag_length, see FinishPdu
  w.U16(0);  // no authentication
  w.U32(call_id);
  return start;
}

void FinishPdu(WireWriter& w, size_t start) {
  w.PatchU16(start + 8, static_cast<uint16_t>(w.End() - start));
}

}  // namespace rpc
