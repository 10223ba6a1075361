// Resolving a plug-in's entry points and reading its encryption data.
#include "oem/oem_interface.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "crypto/wiped_buffer.h"
#include "foundation/hex.h"

// Room for one entry in the text block: the name, then the value and its NUL.
static std::size_t EntryStride(std::uint32_t value_length) {
  return kOEMNameCapacity + value_length + 1;
}

static char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Names are compared as the host's C-locale case-insensitive comparison does.
static bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b,
                            [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

COEMInterface::COEMInterface(const platform::Module& module) {
  if (!module.Symbol(kOEMGetPrinterBitmapInfoName)) return;
  get_encryption_data_ = module.Function<GetEncryptionDataFn>(kGetEncryptionDataName);
  active_ = true;
}

std::size_t COEMInterface::GetEncryptionValue(const char16_t* name, std::uint8_t* buffer,
                                              std::size_t capacity) const {
  if (!active_ || !name || !get_encryption_data_) return 0;
  std::uint32_t count = 0;
  std::uint32_t length = 0;
  if (!get_encryption_data_(nullptr, nullptr, &count, &length)) return 0;
  if (count == 0 || count > kMaxOEMEntries || length > kMaxOEMValueLength) return 0;

  const std::size_t stride = EntryStride(length);
  WipedBuffer<char16_t> block(stride * count);
  std::vector<char16_t*> names(count);
  std::vector<char16_t*> values(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    names[i] = block.data() + i * stride;
    values[i] = names[i] + kOEMNameCapacity;
  }
  // The plug-in writes its own figures back; only the buffers we sized count.
  std::uint32_t filled = count;
  std::uint32_t filled_length = length;
  if (!get_encryption_data_(names.data(), values.data(), &filled, &filled_length)) return 0;

  const char16_t* candidate = nullptr;
  for (std::uint32_t i = 0; i < std::min(filled, count); ++i) {
    // A plug-in that fills a buffer to the brim leaves no terminator.
    names[i][kOEMNameCapacity - 1] = u'\0';
    values[i][length] = u'\0';
    if (EqualsIgnoringCase(names[i], name)) candidate = values[i];
  }
  if (!candidate) return 0;
  const std::size_t needed = length / 2;
  if (!buffer || capacity < needed) return needed;
  const int written = HexToBytes(candidate, buffer, static_cast<int>(needed));
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}
