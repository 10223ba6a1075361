// Call PDUs: request, response and fault. Pulls take a whole PDU whose header
// PullHeader has accepted and whose auth_length is zero; stub spans point into
// that PDU. Pushes of requests and responses split the stub into fragments of
// the negotiated size and append them all to one buffer, so a call goes out
// in a single write.
#ifndef BIDI_RPC_PDU_CALL_H
#define BIDI_RPC_PDU_CALL_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "rpc/pdu_header.h"
#include "rpc/status.h"
#include "rpc/uuid.h"
#include "rpc/wire_writer.h"

namespace rpc {

/// Bytes before the stub in a request without object UUID, and in a response.
inline constexpr size_t kCallHeaderSize = 24;
/// Size of every fault we send.
inline constexpr size_t kFaultSize = 32;

struct RequestPdu {
  uint32_t alloc_hint = 0;
  uint16_t context_id = 0;
  uint16_t opnum = 0;
  bool has_object = false;  // PFC_OBJECT_UUID: the object is skipped
  Uuid object;
  std::span<const std::byte> stub;
};

struct ResponsePdu {
  uint32_t alloc_hint = 0;
  uint16_t context_id = 0;
  uint8_t cancel_count = 0;
  std::span<const std::byte> stub;
};

struct FaultPdu {
  uint16_t context_id = 0;
  uint32_t status = 0;
};

/// Decodes a request fragment; the object UUID is present when \p flags has
/// kFlagObjectUuid. kTruncated when the PDU is shorter than its fixed part.
[[nodiscard]] DecodeError PullRequest(std::span<const std::byte> pdu, uint8_t flags, RequestPdu& out);
/// Decodes a response fragment.
[[nodiscard]] DecodeError PullResponse(std::span<const std::byte> pdu, ResponsePdu& out);
/// Decodes a fault; bytes after the status are ignored (extended error data).
[[nodiscard]] DecodeError PullFault(std::span<const std::byte> pdu, FaultPdu& out);

/// Largest stub piece a fragment of \p max_frag bytes carries: the room left
/// after the 24-byte call header, rounded down to a multiple of 8.
/// \p max_frag is at least kMinFragment.
size_t FragmentPayload(uint16_t max_frag);

/// Appends the request fragments of one call (one fragment when the stub is
/// empty). alloc_hint is the stub bytes from each fragment to the end.
void PushRequest(WireWriter& w, uint32_t call_id, uint16_t context_id, uint16_t opnum,
                 std::span<const std::byte> stub, uint16_t max_frag);
/// Appends the response fragments of one call, as PushRequest.
void PushResponse(WireWriter& w, uint32_t call_id, uint16_t context_id,
                  std::span<const std::byte> stub, uint16_t max_frag);
/// Appends a 32-byte fault; \p did_not_execute adds PFC_DID_NOT_EXECUTE.
void PushFault(WireWriter& w, uint32_t call_id, uint16_t context_id, Status status,
               bool did_not_execute);

}  // namespace rpc

#endif
