// Registered interfaces looked up by syntax id.
#include "rpc/interface_registry.h"

#include <algorithm>
#include <mutex>

namespace rpc {

// Keeps the registered interface definitions in one vector, where writers take the shared mutex
// exclusively and lookups share it. Add and Remove treat two syntaxes as the same interface
// whatever their minor versions, while Find needs the full syntax id to be equal. Syntaxes and
// Find return copies, so callers hold no reference into the vector once the lock is released.
static bool SameInterface(const SyntaxId& a, const SyntaxId& b) {
  return a.uuid == b.uuid && a.major == b.major;
}

bool InterfaceRegistry::Add(const InterfaceDefinition& definition) {
  std::unique_lock lock(mutex_);
  for (const auto& existing : definitions_)
    if (SameInterface(existing.syntax, definition.syntax)) return false;
  definitions_.push_back(definition);
  return true;
}

bool InterfaceRegistry::Remove(const std::optional<SyntaxId>& syntax) {
  std::unique_lock lock(mutex_);
  auto removed = std::erase_if(definitions_, [&](const InterfaceDefinition& definition) {
    return !syntax || SameInterface(definition.syntax, *syntax);
  });
  return removed > 0;
}

std::vector<SyntaxId> InterfaceRegistry::Syntaxes() const {
  std::shared_lock lock(mutex_);
  std::vector<SyntaxId> out;
  for (const auto& definition : definitions_) out.push_back(definition.syntax);
  return out;
}

std::optional<InterfaceDefinition> InterfaceRegistry::Find(const SyntaxId& syntax) const {
  std::shared_lock lock(mutex_);
  for (const auto& definition : definitions_)
    if (definition.syntax == syntax) return definition;
  return std::nullopt;
}

}  // namespace rpc
