// Presentation-context and fragment-size negotiation for bind and
// alter_context: pure decisions, no state.
#ifndef BIDI_RPC_NEGOTIATION_H
#define BIDI_RPC_NEGOTIATION_H

#include <cstdint>
#include <optional>
#include <span>

#include "rpc/pdu_bind.h"
#include "rpc/uuid.h"

namespace rpc {

/// Largest fragment the server sends or accepts after the bind.
inline constexpr uint16_t kServerMaxFragment = 5840;

/// The result for one proposed context against the registered interfaces
/// \p interfaces. Accepted when the abstract syntax names a registered
/// interface (same UUID and major version, minor not above ours) and NDR 2.0
/// is among the transfer syntaxes; a bind-time feature proposal gets
/// negotiate_ack with no features; otherwise a provider rejection whose reason
/// says which syntax was unsupported (NDR64 included).
/// \param [out] accepted the matched interface when the result is acceptance.
ContextResult NegotiateContext(const PresentationContext& proposed,
                               std::span<const SyntaxId> interfaces,
                               std::optional<SyntaxId>& accepted);

/// One fragment size for both directions: the smaller of the client's two
/// limits, capped at kServerMaxFragment, at least kMinFragment, rounded down
/// to a multiple of 8.
uint16_t NegotiateFragment(uint16_t client_xmit, uint16_t client_recv);

}  // namespace rpc

#endif
