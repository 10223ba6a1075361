// Fuzzes PDU decoding: the input is a byte stream of PDUs as a peer would
// send it. Each PDU is decoded by the Pull of its type, pushed again and
// re-decoded (the round trip must agree), and request fragments go through
// the reassembler with a small cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "rpc/negotiation.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_call.h"
#include "rpc/pdu_header.h"
#include "rpc/reassembler.h"

using namespace rpc;

// Aborts explicitly rather than through assert, so the checks also hold in builds that define
// NDEBUG.
static void Require(bool condition) {
  if (!condition) std::abort();
}

static void RoundTripBind(std::span<const std::byte> pdu, PduType type, uint32_t call_id) {
  BindPdu bind;
  if (PullBind(pdu, bind) != DecodeError::kNone) return;
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBind(w, type, call_id, bind);
  // Only the length is compared, not the bytes. It ties PullBind to PushBind: if PullBind began to
  // accept trailing bytes that PushBind doesn't write back, this would abort.
  Require(out.size() == pdu.size());
  BindPdu again;
  Require(PullBind(out, again) == DecodeError::kNone);
  Require(again.contexts.size() == bind.contexts.size());
  const SyntaxId interfaces[] = {kNdr20Syntax};
  for (const auto& context : bind.contexts) {
    std::optional<SyntaxId> accepted;
    (void)NegotiateContext(context, interfaces, accepted);
  }
  (void)NegotiateFragment(bind.max_xmit_frag, bind.max_recv_frag);
}

// Looser than the bind round trip: the two lengths may differ, and only the address and the number
// of results are compared.
static void RoundTripBindAck(std::span<const std::byte> pdu, PduType type, uint32_t call_id) {
  BindAckPdu ack;
  if (PullBindAck(pdu, ack) != DecodeError::kNone) return;
  // A NUL inside the address ends it early on the way back; skip those.
  for (char c : ack.secondary_address)
    if (c == '\0') return;
  std::vector<std::byte> out;
  WireWriter w(out);
  PushBindAck(w, type, call_id, ack);
  BindAckPdu again;
  Require(PullBindAck(out, again) == DecodeError::kNone);
  Require(again.secondary_address == ack.secondary_address);
  Require(again.results.size() == ack.results.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> rest(reinterpret_cast<const std::byte*>(data), size);
  // One reassembler serves the whole stream, so fragments of a request can still join up when
  // other PDUs lie between them.
  Reassembler reassembler(4096);
  while (rest.size() >= kHeaderSize) {
    PduHeader header;
    // The length test must come before first() and subspan(), which are undefined past the end.
    // With 100 bytes left, a frag_length of 120 ends the loop, while 40 leaves 60 for the next
    // pass. The loop ends only because rest shrinks, so it relies on PullHeader to refuse a length
    // of 0.
    if (PullHeader(rest, header) != DecodeError::kNone || header.frag_length > rest.size()) break;
    auto pdu = rest.first(header.frag_length);
    rest = rest.subspan(header.frag_length);
    auto type = static_cast<PduType>(header.type);
    switch (type) {
      case PduType::kBind:
      case PduType::kAlterContext:
        RoundTripBind(pdu, type, header.call_id);
        break;
      case PduType::kBindAck:
      case PduType::kAlterContextResp:
        RoundTripBindAck(pdu, type, header.call_id);
        break;
      case PduType::kBindNak: {
        uint16_t reason;
        (void)PullBindNak(pdu, reason);
        break;
      }
      case PduType::kRequest: {
        RequestPdu request;
        // This break leaves only the switch: a request that doesn't decode never reaches the
        // reassembler, and the loop goes on with the next PDU.
        if (PullRequest(pdu, header.flags, request) != DecodeError::kNone) break;
        bool complete = false;
        // Both an error and a finished request clear the state, so the next fragment starts
        // afresh. Only an accepted, incomplete request is carried over.
        if (reassembler.Add(header, request, complete) != DecodeError::kNone || complete)
          reassembler.Reset();
        break;
      }
      case PduType::kResponse: {
        ResponsePdu response;
        if (PullResponse(pdu, response) != DecodeError::kNone) break;
        std::vector<std::byte> out;
        WireWriter w(out);
        // Passing kMinFragment as the fragment size makes even fairly short stubs split. The
        // output isn't decoded again.
        PushResponse(w, header.call_id, response.context_id, response.stub, kMinFragment);
        break;
      }
      case PduType::kFault: {
        FaultPdu fault;
        (void)PullFault(pdu, fault);
        break;
      }
      // Unknown type values land here too; their bytes are already consumed, so the stream
      // continues after them.
      default:
        break;
    }
  }
  return 0;
}
