// Association PDUs: bind and alter_context (same body), bind_ack and
// alter_context_resp (same body), and bind_nak. Each has a Pull that decodes a
// whole PDU (header included, already checked by PullHeader) and refuses
// leftover bytes, and a Push that writes a whole PDU.
#ifndef BIDI_RPC_PDU_BIND_H
#define BIDI_RPC_PDU_BIND_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rpc/pdu_header.h"
#include "rpc/status.h"
#include "rpc/uuid.h"
#include "rpc/wire_writer.h"

namespace rpc {

/// Per-context results in bind_ack.
inline constexpr uint16_t kResultAcceptance = 0;
inline constexpr uint16_t kResultUserRejection = 1;
inline constexpr uint16_t kResultProviderRejection = 2;
inline constexpr uint16_t kResultNegotiateAck = 3;
/// Provider rejection reasons.
inline constexpr uint16_t kReasonNotSpecified = 0;
inline constexpr uint16_t kReasonAbstractSyntaxNotSupported = 1;
inline constexpr uint16_t kReasonTransferSyntaxesNotSupported = 2;
inline constexpr uint16_t kReasonLocalLimitExceeded = 3;
/// bind_nak reasons.
inline constexpr uint16_t kNakNotSpecified = 0;
inline constexpr uint16_t kNakLocalLimitExceeded = 2;
inline constexpr uint16_t kNakProtocolVersionNotSupported = 4;
inline constexpr uint16_t kNakAuthTypeNotRecognized = 8;

struct PresentationContext {
  uint16_t id = 0;
  SyntaxId abstract_syntax;
  std::vector<SyntaxId> transfer_syntaxes;  // at least one
};

/// Body of bind and alter_context.
struct BindPdu {
  uint16_t max_xmit_frag = 0;
  uint16_t max_recv_frag = 0;
  uint32_t assoc_group_id = 0;
  std::vector<PresentationContext> contexts;
};

struct ContextResult {
  uint16_t result = kResultAcceptance;
  uint16_t reason = kReasonNotSpecified;
  SyntaxId transfer_syntax;  // all zero when rejected
};

/// Body of bind_ack and alter_context_resp.
struct BindAckPdu {
  uint16_t max_xmit_frag = 0;
  uint16_t max_recv_frag = 0;
  uint32_t assoc_group_id = 0;
  std::string secondary_address;  // without its NUL; empty = length 0
  std::vector<ContextResult> results;
};

/// Decodes a bind or alter_context. kTruncated when a count runs past the PDU,
/// kBadValue for a context without transfer syntaxes or leftover bytes.
[[nodiscard]] DecodeError PullBind(std::span<const std::byte> pdu, BindPdu& out);
/// \p type is kBind or kAlterContext.
void PushBind(WireWriter& w, PduType type, uint32_t call_id, const BindPdu& bind);

/// Decodes a bind_ack or alter_context_resp; the secondary address must be
/// NUL-terminated.
[[nodiscard]] DecodeError PullBindAck(std::span<const std::byte> pdu, BindAckPdu& out);
/// \p type is kBindAck or kAlterContextResp. The secondary address must be
/// shorter than 65535 bytes.
void PushBindAck(WireWriter& w, PduType type, uint32_t call_id, const BindAckPdu& ack);

/// Decodes a bind_nak into its reject reason.
[[nodiscard]] DecodeError PullBindNak(std::span<const std::byte> pdu, uint16_t& reason);
/// Writes a bind_nak offering protocol version 5.0 only.
void PushBindNak(WireWriter& w, uint32_t call_id, uint16_t reason);

}  // namespace rpc

#endif
