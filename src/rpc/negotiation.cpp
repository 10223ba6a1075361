// Presentation-context and fragment-size negotiation.
#include "rpc/negotiation.h"

#include <algorithm>

namespace rpc {

// Bind-time feature negotiation syntaxes share these first 8 wire bytes
// (6cb71c2c-9812-4540-); the rest is a feature bitmask.
static constexpr Uuid kBindTimeFeaturePrefix =
    Uuid::FromString("6cb71c2c-9812-4540-0000-000000000000");

static bool IsBindTimeFeature(const SyntaxId& syntax) {
  return std::equal(syntax.uuid.bytes.begin(), syntax.uuid.bytes.begin() + 8,
                    kBindTimeFeaturePrefix.bytes.begin());
}

static bool Offers(const PresentationContext& proposed, const SyntaxId& syntax) {
  return std::find(proposed.transfer_syntaxes.begin(), proposed.transfer_syntaxes.end(),
                   syntax) != proposed.transfer_syntaxes.end();
}

static bool OffersBindTimeFeature(const PresentationContext& proposed) {
  return std::any_of(proposed.transfer_syntaxes.begin(), proposed.transfer_syntaxes.end(),
                     IsBindTimeFeature);
}

// The registered minor version may be higher than the one asked for: a request for 1.0 matches a
// registered 1.2, but 1.3 does not. The pointer refers into the caller's span and lasts only as
// long as that array.
static const SyntaxId* FindInterface(const SyntaxId& abstract, std::span<const SyntaxId> interfaces) {
  for (const auto& interface : interfaces) {
    if (interface.uuid == abstract.uuid && interface.major == abstract.major &&
        abstract.minor <= interface.minor)
      return &interface;
  }
  return nullptr;
}

ContextResult NegotiateContext(const PresentationContext& proposed,
                               std::span<const SyntaxId> interfaces,
                               std::optional<SyntaxId>& accepted) {
  accepted.reset();
  const SyntaxId* interface = FindInterface(proposed.abstract_syntax, interfaces);
  // The interface is checked first, so a feature proposal that names an unknown interface is
  // rejected rather than acknowledged.
  if (interface == nullptr)
    return {kResultProviderRejection, kReasonAbstractSyntaxNotSupported, {}};
  if (Offers(proposed, kNdr20Syntax)) {
    // Hands back the registered syntax, not the proposed one. InterfaceRegistry::Find compares
    // whole ids, so a client that asked for 1.0 of a registered 1.2 is found later only under 1.2.
    accepted = *interface;
    return {kResultAcceptance, kReasonNotSpecified, kNdr20Syntax};
  }
  // Samba's client always adds this element; we support none of the features.
  if (OffersBindTimeFeature(proposed)) return {kResultNegotiateAck, 0, {}};
  return {kResultProviderRejection, kReasonTransferSyntaxesNotSupported, {}};
}

uint16_t NegotiateFragment(uint16_t client_xmit, uint16_t client_recv) {
  uint16_t size = std::min({client_xmit, client_recv, kServerMaxFragment});
  size = std::max(size, kMinFragment);
  // Clears the low three bits last, so the result is a multiple of 8 whichever limit won: client
  // limits of 5000 and 4283 give 4283, then 4280.
  return static_cast<uint16_t>(size & ~7u);
}

}  // namespace rpc
