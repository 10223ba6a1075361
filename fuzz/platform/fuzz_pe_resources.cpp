// Feeds arbitrary bytes to the PE resource reader as a module file and runs
// every kind of lookup; each found resource is read in full.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pe_image.h"

static std::size_t Touch(const std::optional<platform::Resource>& resource) {
  std::size_t sum = 0;
  if (!resource) return sum;
  for (std::byte b : resource->data) sum += static_cast<std::size_t>(b);
  return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(data[i]);
  platform::Result<platform::PeImage> image = platform::PeImage::Parse(std::move(bytes));
  if (!image) return 0;
  using platform::ResourceId;
  const ResourceId type = ResourceId::Name(u"PPD");
  const ResourceId name = ResourceId::Name(u"IDR_PPDEXTENSIONS");
  volatile std::size_t sink = 0;
  sink = sink + Touch(image->Find(type, name, 0x0409));
  sink = sink + Touch(image->FindWithFallback(type, name, 0x0411));
  sink = sink + Touch(image->FindNeutral(ResourceId::Number(10), ResourceId::Number(101)));
  sink = sink + Touch(image->FindNeutral(type, ResourceId::Name(u"NEUTRALONLY")));
  return 0;
}
