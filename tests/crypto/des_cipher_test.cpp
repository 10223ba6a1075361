// DES known answers: single blocks and PKCS #5 padded ECB.
#include "crypto/des_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "hex_test_util.h"

namespace {

using bidi::test::BytesOf;
using bidi::test::HexOf;

// Takes at most 16 hex digits: more would be copied past the end of the array. Fewer leave zero
// bytes at the end.
std::array<std::uint8_t, 8> Block(const std::string& hex) {
  std::array<std::uint8_t, 8> block{};
  const auto bytes = BytesOf(hex);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

// Also supplies an expected value for the padded test below, which ties EncryptPadded to
// EncryptBlock.
std::string EncryptOneBlock(const std::string& key, const std::string& plain) {
  const auto key_bytes = Block(key);
  const DesCipher des(key_bytes);
  std::array<std::uint8_t, 8> out{};
  des.EncryptBlock(Block(plain), out);
  return HexOf({out.begin(), out.end()});
}

TEST(DesCipher, EncryptsBlocksLikeStandardDes) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  // The second key differs from the first in the lowest bit of each byte, such as 01 to 00 and EF
  // to EE. DES leaves that bit out of its key schedule, so a changed result would mean that it is
  // being used.
  const Case cases[] = {
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
      // Parity bits flipped in every key byte: the same schedule.
      {"0022446688AACCEE", "4E6F772069732074", "3FA40E8A984D4815"},
      // A weak key still encrypts as DES defines.
      {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncryptOneBlock(c.key, c.plain), c.cipher) << "key " << c.key;
  }
}

TEST(DesCipher, EncryptsBlockInPlace) {
  const auto key = Block("0123456789ABCDEF");
  const DesCipher des(key);
  auto block = Block("4E6F772069732074");
  // Input and output are the same array, so the whole block has to be read before the first result
  // byte is stored.
  des.EncryptBlock(block, block);
  EXPECT_EQ(HexOf({block.begin(), block.end()}), "3FA40E8A984D4815");
}

TEST(DesCipher, PadsToNextWholeBlock) {
  // Padding adds one to eight bytes, never none, so a length that is already a multiple of 8 grows
  // by a whole block: 8 becomes 16. In general the size is (length / 8 + 1) * 8.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 8},  {1, 8},  {7, 8},
                                                       {8, 16}, {9, 16}, {16, 24}};
  for (const auto& [length, padded] : cases) {
    EXPECT_EQ(DesCipher::PaddedSize(length), padded) << length;
  }
}

TEST(DesCipher, EncryptsPaddedDataBlockByBlock) {
  const auto key = Block("0123456789ABCDEF");
  const DesCipher des(key);
  struct Case {
    std::string plain;
    std::string cipher;
  };
  // In the second case the last 16 digits equal the whole first case: both blocks are pure
  // padding, and ECB encrypts equal blocks alike wherever they stand.
  const Case cases[] = {
      {"", "086F9A1D74C94D4E"},  // one block of eight 08 bytes
      {"12345678", "BD0B1A49070AC376086F9A1D74C94D4E"},
      // Seven bytes take a single 01 padding byte.
      {"1234567", EncryptOneBlock("0123456789ABCDEF", "3132333435363701")},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> plain(c.plain.begin(), c.plain.end());
    EXPECT_EQ(HexOf(des.EncryptPadded(plain)), c.cipher) << '"' << c.plain << '"';
  }
}

}  // namespace
