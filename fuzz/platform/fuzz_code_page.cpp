// Converts arbitrary bytes from each supported code page to UTF-16 and back,
// and the same bytes read as UTF-16 to each code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::uint32_t kPages[] = {932, 936, 950, 1250, 1251, 1252, 1254, 65001, 3};
  const std::uint32_t code_page = kPages[data[0] % (sizeof kPages / sizeof kPages[0])];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::ConversionReport report;
  platform::Result<std::u16string> wide = platform::NarrowToWide(code_page, bytes, &report);
  if (!wide) __builtin_trap();
  platform::Result<std::string> narrow = platform::WideToNarrow(code_page, *wide);
  if (!narrow) __builtin_trap();
  // Where the code page maps bytes one to one, clean text comes back byte for
  // byte (the double-byte pages have duplicate mappings, so not there).
  const bool one_to_one = code_page != 932 && code_page != 936 && code_page != 950;
  if (one_to_one && report.replaced == 0 && *narrow != bytes) __builtin_trap();
  std::u16string units((size - 1) / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
  }
  if (!platform::WideToNarrow(code_page, units)) __builtin_trap();
  return 0;
}
