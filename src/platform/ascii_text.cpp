// Widening ASCII bytes to UTF-16 units without a converter.
#include "platform/ascii_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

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

// Whole blocks go through vector registers, and the tail is one more block
// that overlaps the last: this runs on every PPD line and soup text read.
bool WidenAscii(std::string_view bytes, char16_t* output) {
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

}  // namespace platform
