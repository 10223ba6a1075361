// Bind, alter_context, bind_ack and bind_nak bodies.
#include "rpc/pdu_bind.h"

#include "rpc/wire_reader.h"

namespace rpc {

// Converts association PDUs between wire bytes and structs. The Pull functions read through a
// WireReader placed over the whole PDU, skip the header and let a failed read stick, so truncation
// is mostly checked once at the end. The Push functions remember where their PDU starts in the
// writer, because padding is counted from there and FinishPdu needs that offset to complete the
// PDU. Syntax ids travel as 16 UUID bytes followed by the major and minor versions.
static SyntaxId PullSyntax(WireReader& r) {
  SyntaxId id;
  auto bytes = r.Bytes(16);
  if (r.Ok()) std::copy(bytes.begin(), bytes.end(), id.uuid.bytes.begin());
  id.major = r.U16();
  id.minor = r.U16();
  return id;
}

// Pads with zeros so the next field starts at a multiple of 4 from the PDU.
static void PadFromPdu(WireWriter& w, size_t start) { w.Zeros((4 - (w.End() - start) % 4) % 4); }

static void PushSyntax(WireWriter& w, const SyntaxId& id) {
  w.Bytes(id.uuid.bytes);
  w.U16(id.major);
  w.U16(id.minor);
}

// A whole-PDU decode ends exactly at frag_length.
static DecodeError Finish(const WireReader& r) {
  // Truncation is tested first, so leftover bytes are reported only when every read succeeded.
  if (!r.Ok()) return DecodeError::kTruncated;
  return r.Remaining() == 0 ? DecodeError::kNone : DecodeError::kBadValue;
}

DecodeError PullBind(std::span<const std::byte> pdu, BindPdu& out) {
  WireReader r(pdu);
  r.Skip(kHeaderSize);
  out.max_xmit_frag = r.U16();
  out.max_recv_frag = r.U16();
  out.assoc_group_id = r.U32();
  uint8_t count = r.U8();
  r.Skip(3);
  out.contexts.clear();
  // Counts are 8-bit and each element takes at least 44 bytes of a PDU that
  // already arrived, so the vectors stay small.
  for (uint8_t i = 0; i < count && r.Ok(); ++i) {
    PresentationContext context;
    context.id = r.U16();
    uint8_t n_transfer = r.U8();
    r.Skip(1);
    context.abstract_syntax = PullSyntax(r);
    // A zero count is judged only while the reader is good; otherwise a PDU cut off before this
    // point would be reported as a bad value instead of truncated.
    if (r.Ok() && n_transfer == 0) return DecodeError::kBadValue;
    for (uint8_t k = 0; k < n_transfer && r.Ok(); ++k)
      context.transfer_syntaxes.push_back(PullSyntax(r));
    out.contexts.push_back(std::move(context));
  }
  return Finish(r);
}

// Both element counts go out as single bytes, so a bind can carry at most 255 contexts with at
// most 255 transfer syntaxes each.
void PushBind(WireWriter& w, PduType type, uint32_t call_id, const BindPdu& bind) {
  size_t start = PushHeader(w, type, kFlagsWhole, call_id);
  w.U16(bind.max_xmit_frag);
  w.U16(bind.max_recv_frag);
  w.U32(bind.assoc_group_id);
  w.U8(static_cast<uint8_t>(bind.contexts.size()));
  w.Zeros(3);
  for (const auto& context : bind.contexts) {
    w.U16(context.id);
    w.U8(static_cast<uint8_t>(context.transfer_syntaxes.size()));
    w.U8(0);
    PushSyntax(w, context.abstract_syntax);
    for (const auto& syntax : context.transfer_syntaxes) PushSyntax(w, syntax);
  }
  FinishPdu(w, start);
}

DecodeError PullBindAck(std::span<const std::byte> pdu, BindAckPdu& out) {
  WireReader r(pdu);
  r.Skip(kHeaderSize);
  out.max_xmit_frag = r.U16();
  out.max_recv_frag = r.U16();
  out.assoc_group_id = r.U32();
  uint16_t address_length = r.U16();
  auto address = r.Bytes(address_length);
  out.secondary_address.clear();
  if (address_length > 0 && r.Ok()) {
    // The length on the wire includes the NUL, which is required here and then left out of the
    // stored string. Length 0 means no address and has no NUL to check.
    if (address.back() != std::byte{0}) return DecodeError::kBadValue;
    for (size_t i = 0; i + 1 < address.size(); ++i)
      out.secondary_address.push_back(static_cast<char>(address[i]));
  }
  // Skips the padding that PadFromPdu wrote. The reader starts at the PDU, so both sides count
  // from the same origin.
  r.Align(4);
  uint8_t count = r.U8();
  r.Skip(3);
  out.results.clear();
  for (uint8_t i = 0; i < count && r.Ok(); ++i) {
    ContextResult result;
    result.result = r.U16();
    result.reason = r.U16();
    result.transfer_syntax = PullSyntax(r);
    out.results.push_back(result);
  }
  return Finish(r);
}

void PushBindAck(WireWriter& w, PduType type, uint32_t call_id, const BindAckPdu& ack) {
  size_t start = PushHeader(w, type, kFlagsWhole, call_id);
  w.U16(ack.max_xmit_frag);
  w.U16(ack.max_recv_frag);
  w.U32(ack.assoc_group_id);
  // An empty address is sent as length 0 without a NUL, the form PullBindAck reads back as empty.
  if (ack.secondary_address.empty()) {
    w.U16(0);
  } else {
    w.U16(static_cast<uint16_t>(ack.secondary_address.size() + 1));
    for (char c : ack.secondary_address) w.U8(static_cast<uint8_t>(c));
    w.U8(0);
  }
  // The address can end at any offset. With a 16-byte header, a 4-byte address including its NUL
  // ends at 16 + 8 + 2 + 4 = 30, so two zero bytes follow and the results start at 32.
  PadFromPdu(w, start);
  w.U8(static_cast<uint8_t>(ack.results.size()));
  w.Zeros(3);
  for (const auto& result : ack.results) {
    w.U16(result.result);
    w.U16(result.reason);
    PushSyntax(w, result.transfer_syntax);
  }
  FinishPdu(w, start);
}

DecodeError PullBindNak(std::span<const std::byte> pdu, uint16_t& reason) {
  WireReader r(pdu);
  r.Skip(kHeaderSize);
  reason = r.U16();
  uint8_t versions = r.U8();
  // Each supported version takes two bytes, major and minor; they are skipped but must be present.
  r.Skip(2 * size_t{versions});
  // The trailing pad is not checked: only the reason matters to a client.
  return r.Ok() ? DecodeError::kNone : DecodeError::kTruncated;
}

void PushBindNak(WireWriter& w, uint32_t call_id, uint16_t reason) {
  size_t start = PushHeader(w, PduType::kBindNak, kFlagsWhole, call_id);
  w.U16(reason);
  // One version entry follows: major 5, minor 0. The body is then 5 bytes long, which is why
  // padding is needed before the PDU is finished.
  w.U8(1);
  w.U8(5);
  w.U8(0);
  PadFromPdu(w, start);
  FinishPdu(w, start);
}

}  // namespace rpc
