// The 16-byte common header of every connection-oriented PDU, the PDU type
// numbers and the pfc_flags bits.
//
// Only little-endian integers with ASCII characters are spoken; a PDU that
// announces another data representation is refused as a bad header.
#ifndef BIDI_RPC_PDU_HEADER_H
#define BIDI_RPC_PDU_HEADER_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "rpc/status.h"
#include "rpc/wire_writer.h"

namespace rpc {

enum class PduType : uint8_t {
  kRequest = 0,
  kResponse = 2,
  kFault = 3,
  kBind = 11,
  kBindAck = 12,
  kBindNak = 13,
  kAlterContext = 14,
  kAlterContextResp = 15,
  kAuth3 = 16,
  kShutdown = 17,
  kCoCancel = 18,
  kOrphaned = 19,
};

inline constexpr uint8_t kFlagFirstFrag = 0x01;
inline constexpr uint8_t kFlagLastFrag = 0x02;
/// PFC_PENDING_CANCEL on calls, PFC_SUPPORT_HEADER_SIGN on binds.
inline constexpr uint8_t kFlagPendingCancel = 0x04;
inline constexpr uint8_t kFlagReserved = 0x08;
inline constexpr uint8_t kFlagConcMpx = 0x10;
inline constexpr uint8_t kFlagDidNotExecute = 0x20;
inline constexpr uint8_t kFlagMaybe = 0x40;
inline constexpr uint8_t kFlagObjectUuid = 0x80;
inline constexpr uint8_t kFlagsWhole = kFlagFirstFrag | kFlagLastFrag;

inline constexpr size_t kHeaderSize = 16;
/// Fragment size every peer must accept.
inline constexpr uint16_t kMinFragment = 1432;

struct PduHeader {
  uint8_t minor_version = 0;
  uint8_t type = 0;  // a PduType value, or anything a peer sent
  uint8_t flags = 0;
  uint16_t frag_length = 0;
  uint16_t auth_length = 0;
  uint32_t call_id = 0;
};

/// Reads the header at the start of \p bytes (which may be shorter than the
/// PDU). Fails with kTruncated below 16 bytes, kBadHeader for a version other
/// than 5.0/5.1, a data representation other than little-endian ASCII, or a
/// frag_length below 16.
[[nodiscard]] DecodeError PullHeader(std::span<const std::byte> bytes, PduHeader& header);

/// Starts a PDU with version 5.0 and our data representation; frag_length is
/// written as 0 and fixed by FinishPdu. Returns the PDU's start index for it.
size_t PushHeader(WireWriter& w, PduType type, uint8_t flags, uint32_t call_id);

/// Writes the frag_length of the PDU begun at \p start (must fit in 16 bits).
void FinishPdu(WireWriter& w, size_t start);

}  // namespace rpc

#endif
