#include "ppd/code_page_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/code_page.h"

namespace PPDParser {

namespace {
// The vector types of a block of N bytes and of its N units.
template <std::size_t N>
struct Block;
template <>
struct Block<16> {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  using Units = std::uint16_t __attribute__((vector_size(32)));
};
template <>
struct Block<8> {
  using Bytes = unsigned char __attribute__((vector_size(8)));
  using Units = std::uint16_t __attribute__((vector_size(16)));
};
template <>
struct Block<4> {
  using Bytes = unsigned char __attribute__((vector_size(4)));
  using Units = std::uint16_t __attribute__((vector_size(8)));
};
}  // namespace

// Widens the `N` bytes at `bytes` into `output` through vector registers;
// returns the bytes ORed together a word at a time, so that a set high bit
// of any byte shows that one is not ASCII.
template <std::size_t N>
static std::uint64_t WidenBlock(const char* bytes, char16_t* output) {
  using Bytes = typename Block<N>::Bytes;
  using Units = typename Block<N>::Units;
  Bytes block;
  std::memcpy(&block, bytes, N);
  Units units = __builtin_convertvector(block, Units);
  std::memcpy(output, &units, sizeof units);
  std::array<std::uint64_t, (N + 7) / 8> words{};
  std::memcpy(words.data(), &block, N);
  std::uint64_t any = 0;
  for (std::uint64_t word : words) any |= word;
  return any;
}

// Widens `bytes` unit by unit into `output`; true when all of them are ASCII.
// This runs on every line read: whole blocks go through vector registers, and
// the tail of a line is one more block that overlaps the last.
static bool WidenAscii(std::string_view bytes, char16_t* output) {
  const char* in = bytes.data();
  std::size_t size = bytes.size();
  std::uint64_t any = 0;
  if (size >= 16) {
    for (std::size_t i = 0; size - i > 16; i += 16) any |= WidenBlock<16>(in + i, output + i);
    any |= WidenBlock<16>(in + size - 16, output + size - 16);
  } else if (size >= 8) {
    any = WidenBlock<8>(in, output) | WidenBlock<8>(in + size - 8, output + size - 8);
  } else if (size >= 4) {
    any = WidenBlock<4>(in, output) | WidenBlock<4>(in + size - 4, output + size - 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      any |= static_cast<unsigned char>(in[i]);
      output[i] = static_cast<unsigned char>(in[i]);
    }
  }
  return (any & 0x8080808080808080u) == 0;
}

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
  if (WidenAscii(bytes, output)) return bytes.size();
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
