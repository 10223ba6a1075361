#include "ppd/code_page_text.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"

namespace PPDParser {

// Widens `bytes` unit by unit into `output`; true when all of them are ASCII.
// Whole blocks go through vector registers: this runs on every line read.
static bool WidenAscii(std::string_view bytes, char16_t* output) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  using Units = std::uint16_t __attribute__((vector_size(32)));
  Bytes any_block = {};
  std::size_t i = 0;
  for (; bytes.size() - i >= sizeof(Bytes); i += sizeof(Bytes)) {
    Bytes block;
    std::memcpy(&block, bytes.data() + i, sizeof block);
    any_block |= block;
    Units units = __builtin_convertvector(block, Units);
    std::memcpy(output + i, &units, sizeof units);
  }
  unsigned char any = 0;
  for (std::size_t k = 0; k < sizeof(Bytes); ++k) any |= any_block[k];
  for (; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    any |= byte;
    output[i] = byte;
  }
  return any < 0x80;
}

std::size_t DecodeBytes(std::uint16_t codePage, std::string_view bytes, char16_t* output) {
  // Every code page the platform converts is ASCII-compatible, and nearly all
  // PPD lines are plain ASCII: those are widened without the converter.
  if (WidenAscii(bytes, output)) return bytes.size();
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
