// The interfaces a server has registered, looked up by syntax id on every
// bind and every call (so unregistering takes effect at once).
#ifndef BIDI_RPC_INTERFACE_REGISTRY_H
#define BIDI_RPC_INTERFACE_REGISTRY_H

#include <optional>
#include <shared_mutex>
#include <vector>

#include "rpc/interface.h"

namespace rpc {

/// Thread-safe list of registered interfaces.
class InterfaceRegistry {
 public:
  /// False when an interface with the same UUID and major version is there.
  [[nodiscard]] bool Add(const InterfaceDefinition& definition);
  /// Removes the interface \p syntax, or every one when it is empty. False
  /// when nothing matched.
  bool Remove(const std::optional<SyntaxId>& syntax);
  /// The registered syntax ids, for negotiation.
  std::vector<SyntaxId> Syntaxes() const;
  /// The interface accepted as \p syntax, if still registered.
  std::optional<InterfaceDefinition> Find(const SyntaxId& syntax) const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<InterfaceDefinition> definitions_;
};

}  // namespace rpc

#endif
