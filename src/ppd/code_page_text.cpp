#include "ppd/code_page_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace PPDParser {

// Every code page the platform converts is ASCII-compatible, and nearly all
// PPD lines are plain ASCII: those skip the converter.
static bool IsAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

std::size_t DecodeBytes(std::uint16_t codePage, std::string_view bytes, char16_t* output) {
  if (IsAscii(bytes)) {
    std::transform(bytes.begin(), bytes.end(), output,
                   [](char c) { return static_cast<char16_t>(c); });
    return bytes.size();
  }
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
