// Request, response and fault PDUs.
#include "rpc/pdu_call.h"

#include <algorithm>

#include "rpc/wire_reader.h"

namespace rpc {

// Faults carry alloc_hint 24, as Samba sends.
static constexpr uint32_t kFaultAllocHint = 24;

// The flags come from the already decoded header and decide whether 16 object bytes precede the
// stub. Without the flag, out.object keeps its previous value, so callers must look at has_object
// first.
DecodeError PullRequest(std::span<const std::byte> pdu, uint8_t flags, RequestPdu& out) {
  WireReader r(pdu);
  r.Skip(kHeaderSize);
  out.alloc_hint = r.U32();
  out.context_id = r.U16();
  out.opnum = r.U16();
  out.has_object = (flags & kFlagObjectUuid) != 0;
  if (out.has_object) {
    auto object = r.Bytes(16);
    if (r.Ok()) std::copy(object.begin(), object.end(), out.object.bytes.begin());
  }
  // Everything after the fixed fields counts as stub data; an empty stub is valid.
  out.stub = r.Bytes(r.Remaining());
  return r.Ok() ? DecodeError::kNone : DecodeError::kTruncated;
}

DecodeError PullResponse(std::span<const std::byte> pdu, ResponsePdu& out) {
  WireReader r(pdu);
  r.Skip(kHeaderSize);
  out.alloc_hint = r.U32();
  out.context_id = r.U16();
  out.cancel_count = r.U8();
  r.Skip(1);
  out.stub = r.Bytes(r.Remaining());
  return r.Ok() ? DecodeError::kNone : DecodeError::kTruncated;
}

// Reads no further than the status, so the reserved word that PushFault writes after it is neither
// required nor checked.
DecodeError PullFault(std::span<const std::byte> pdu, FaultPdu& out) {
  WireReader r(pdu);
  r.Skip(kHeaderSize + 4);  // alloc_hint
  out.context_id = r.U16();
  r.Skip(2);  // cancel_count, flags
  out.status = r.U32();
  return r.Ok() ? DecodeError::kNone : DecodeError::kTruncated;
}

// Rounds down to a multiple of 8 so that each fragment but the last carries a stub piece of that
// size. With a 24-byte call header, 5840 leaves 5816, already a multiple of 8. max_frag must
// exceed the header by at least 8, because PushFragments advances by this amount.
size_t FragmentPayload(uint16_t max_frag) { return (max_frag - kCallHeaderSize) & ~size_t{7}; }

// Request and response fragments differ only in type and the u16 after the
// context id (opnum, or cancel_count plus a reserved byte).
static void PushFragments(WireWriter& w, PduType type, uint32_t call_id, uint16_t context_id,
                          uint16_t word, std::span<const std::byte> stub, uint16_t max_frag) {
  size_t payload = FragmentPayload(max_frag);
  size_t offset = 0;
  // The body runs at least once, so an empty stub still produces one fragment, with both the first
  // and last flags set.
  do {
    size_t piece = std::min(payload, stub.size() - offset);
    uint8_t flags = 0;
    if (offset == 0) flags |= kFlagFirstFrag;
    if (offset + piece == stub.size()) flags |= kFlagLastFrag;
    size_t start = PushHeader(w, type, flags, call_id);
    // The hint counts the stub bytes still to come, this piece included. A 10000-byte stub with a
    // payload of 5816 gives hints of 10000 and then 4184.
    w.U32(static_cast<uint32_t>(stub.size() - offset));
    w.U16(context_id);
    w.U16(word);
    w.Bytes(stub.subspan(offset, piece));
    FinishPdu(w, start);
    offset += piece;
  } while (offset < stub.size());
}

void PushRequest(WireWriter& w, uint32_t call_id, uint16_t context_id, uint16_t opnum,
                 std::span<const std::byte> stub, uint16_t max_frag) {
  PushFragments(w, PduType::kRequest, call_id, context_id, opnum, stub, max_frag);
}

// The zero word fills cancel_count and the reserved byte, which PullResponse reads as two separate
// bytes.
void PushResponse(WireWriter& w, uint32_t call_id, uint16_t context_id,
                  std::span<const std::byte> stub, uint16_t max_frag) {
  PushFragments(w, PduType::kResponse, call_id, context_id, 0, stub, max_frag);
}

void PushFault(WireWriter& w, uint32_t call_id, uint16_t context_id, Status status,
               bool did_not_execute) {
  // A fault always fits in one PDU, so it is marked as both first and last fragment. The extra
  // flag tells the client that the routine never ran.
  uint8_t flags = kFlagsWhole | (did_not_execute ? kFlagDidNotExecute : 0);
  size_t start = PushHeader(w, PduType::kFault, flags, call_id);
  w.U32(kFaultAllocHint);
  w.U16(context_id);
  w.U8(0);  // cancel_count
  w.U8(0);  // no extended error information
  w.U32(static_cast<uint32_t>(status));
  w.U32(0);
  FinishPdu(w, start);
}

}  // namespace rpc
