// LoadResourceData over the platform's PE resource reader.
#include "foundation/resource_data.h"

#include <optional>

const std::byte* LoadResourceData(const platform::PeImage* module, const char16_t* type,
                                  const char16_t* name, std::uint16_t language,
                                  std::uint32_t* size) {
  if (size != nullptr) *size = 0;
  if (module == nullptr || type == nullptr || name == nullptr) return nullptr;
  const std::optional<platform::Resource> found = module->FindWithFallback(
      platform::ResourceId::Name(type), platform::ResourceId::Name(name), language);
  // The reader bounds every resource by its file, far below 4 GiB.
  if (!found || found->data.empty()) return nullptr;
  if (size != nullptr) *size = static_cast<std::uint32_t>(found->data.size());
  return found->data.data();
}
