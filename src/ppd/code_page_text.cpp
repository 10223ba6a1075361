// Decoding PPD bytes into UTF-16 with the document code page.
#include "ppd/code_page_text.h"

#include <algorithm>
#include <array>

#include "platform/ascii_text.h"
#include "platform/code_page.h"

namespace PPDParser {

namespace {
// The units of the bytes 0x80-0xFF of a single-byte code page.
struct HighHalf {
  std::array<char16_t, 128> units{};
  bool ok = false;
};
}  // namespace

// Each byte of a single-byte code page decodes on its own, so one conversion
// of all 128 high bytes gives the table; a failed one leaves it unusable.
static HighHalf ConvertHighHalf(std::uint32_t codePage) {
  std::array<char, 128> bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 + i);
  HighHalf table;
  platform::Result<std::u16string> wide = platform::NarrowToWide(codePage, std::string_view(bytes.data(), bytes.size()));
  if (!wide.ok() || wide->size() != table.units.size()) return table;
  std::copy(wide->begin(), wide->end(), table.units.begin());
  table.ok = true;
  return table;
}

// The single-byte code pages the platform converts.
static constexpr std::array<std::uint32_t, 4> kSingleByteCodePages = {1250, 1251, 1252, 1254};

// The table of a single-byte code page, converted once per process; null for
// the other code pages, and when the table could not be had.
static const HighHalf* SingleByteTable(std::uint16_t codePage) {
  static const std::array<HighHalf, kSingleByteCodePages.size()> tables = [] {
    std::array<HighHalf, kSingleByteCodePages.size()> converted;
    for (std::size_t i = 0; i < converted.size(); ++i) converted[i] = ConvertHighHalf(kSingleByteCodePages[i]);
    return converted;
  }();
  std::uint32_t resolved = codePage == platform::kThreadAnsiCodePage ? platform::ThreadAnsiCodePage() : codePage;
  auto found = std::find(kSingleByteCodePages.begin(), kSingleByteCodePages.end(), resolved);
  if (found == kSingleByteCodePages.end()) return nullptr;
  const HighHalf& table = tables[static_cast<std::size_t>(found - kSingleByteCodePages.begin())];
  return table.ok ? &table : nullptr;
}

std::size_t DecodeBytes(std::uint16_t codePage, std::string_view bytes, char16_t* output) {
  // Every code page the platform converts is ASCII-compatible, and nearly all
  // PPD lines are plain ASCII: those are widened without the converter.
  if (platform::WidenAscii(bytes, output)) return bytes.size();
  // Many PPDs hold UTF-8 or Latin-1 translations read with a single-byte code
  // page: a table lookup per byte gives what the converter would.
  if (const HighHalf* table = SingleByteTable(codePage)) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte >= 0x80) output[i] = table->units[byte - 0x80];
    }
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
