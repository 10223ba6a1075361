#include "ppd/code_page_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace PPDParser {

std::size_t DecodeBytes(std::uint16_t codePage, std::string_view bytes, char16_t* output) {
  // Every code page the platform converts is ASCII-compatible, and nearly all
  // PPD lines are plain ASCII: those are widened without the converter.
  unsigned char any = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    any |= byte;
    output[i] = byte;
  }
  if (any < 0x80) return bytes.size();
  platform::Result<std::u16string> wide = platform::NarrowToWide(codePage, bytes);
  if (!wide.ok()) return 0;
  std::size_t count = std::min(wide->size(), bytes.size());
  std::copy_n(wide->data(), count, output);
  return count;
}

void AppendDecoded(std::uint16_t codePage, std::string_view bytes, std::u16string& output) {
  std::size_t start = output.size();
  output.resize(start + bytes.size());
  output.resize(start + DecodeBytes(codePage, bytes, output.data() + start));
}

}  // namespace PPDParser
