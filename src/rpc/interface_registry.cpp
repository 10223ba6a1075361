#include "rpc/interface_registry.h"

#include <algorithm>
#include <mutex>

namespace rpc {

static bool SameInterface(const SyntaxId& a, const SyntaxId& b) {
  return a.uuid == b.uuid && a.major == b.major;
}

bool InterfaceRegistry::Add(const InterfaceSpec& spec) {
  std::unique_lock lock(mutex_);
  for (const auto& existing : specs_)
    if (SameInterface(existing.syntax, spec.syntax)) return false;
  specs_.push_back(spec);
  return true;
}

bool InterfaceRegistry::Remove(const std::optional<SyntaxId>& syntax) {
  std::unique_lock lock(mutex_);
  auto removed = std::erase_if(specs_, [&](const InterfaceSpec& spec) {
    return !syntax || SameInterface(spec.syntax, *syntax);
  });
  return removed > 0;
}

std::vector<SyntaxId> InterfaceRegistry::Syntaxes() const {
  std::shared_lock lock(mutex_);
  std::vector<SyntaxId> out;
  for (const auto& spec : specs_) out.push_back(spec.syntax);
  return out;
}

std::optional<InterfaceSpec> InterfaceRegistry::Find(const SyntaxId& syntax) const {
  std::shared_lock lock(mutex_);
  for (const auto& spec : specs_)
    if (spec.syntax == syntax) return spec;
  return std::nullopt;
}

}  // namespace rpc
