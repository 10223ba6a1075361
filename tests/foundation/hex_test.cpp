// Hexadecimal encoding and decoding: digits, sizing, refusals, round trip.
#include "foundation/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks BytesToHex and HexToBytes against fixed examples, then against each other over all 256
// byte values. Both return the number of units or bytes produced, give the size needed when the
// output pointer is null, and return 0 when they refuse. The hex text is counted without a
// terminator when written, but is read up to its terminator when decoded.
TEST(BytesToHexTest, WritesUpperCaseDigitsHighNibbleFirst) {
  const std::uint8_t bytes[] = {0x0F, 0xA0, 0x00, 0xFF, 0x5C};
  char16_t out[10];
  ASSERT_EQ(BytesToHex(bytes, 5, out, 10), 10);
  EXPECT_EQ(std::u16string(out, 10), u"0FA0" u"00FF5C");
}

TEST(BytesToHexTest, SizingAndRefusals) {
  const std::uint8_t bytes[] = {1, 2, 3};
  char16_t out[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(BytesToHex(bytes, 3, nullptr, 0), 6);
  EXPECT_EQ(BytesToHex(bytes, 0, nullptr, 0), 0);
  EXPECT_EQ(BytesToHex(bytes, 3, out, 5), 0) << "capacity below twice the length";
  EXPECT_EQ(out[0], u'x') << "nothing written on refusal";
  EXPECT_EQ(BytesToHex(bytes, 0, out, 8), 0) << "an empty input is a failure";
  EXPECT_EQ(BytesToHex(bytes, -1, out, 8), 0);
  EXPECT_EQ(BytesToHex(bytes, 3, out, 6), 6) << "exact capacity, no terminator needed";
  // The unit behind the six digits is untouched, so no terminator was written.
  EXPECT_EQ(out[6], u'x');
}

struct HexCase {
  const char16_t* text;
  std::vector<std::uint8_t> bytes;
};

TEST(HexToBytesTest, DecodesPairsIgnoringCaseAndAnOddLastDigit) {
  const HexCase cases[] = {
      {u"0fA0", {0x0F, 0xA0}},
      {u"0FA", {0x0F}},
      {u"", {}},
      {u"ff00Ab", {0xFF, 0x00, 0xAB}},
      // Not validated: 'G' counts 71 - 55 = 16, so "1G" is 16 + 16 = 32.
      {u"1G", {0x20}},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    const int size = HexToBytes(c.text, nullptr, 0);
    ASSERT_EQ(size, static_cast<int>(c.bytes.size()));
    // The spare byte keeps data() from being null for the empty text, where a null pointer would
    // ask for the size again. It is dropped before the comparison.
    std::vector<std::uint8_t> out(c.bytes.size() + 1, 0xEE);
    EXPECT_EQ(HexToBytes(c.text, out.data(), size), size);
    out.pop_back();
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(HexToBytesTest, RefusesSmallBufferAndTakesNullText) {
  std::uint8_t out[2] = {0xEE, 0xEE};
  // Two bytes are needed and one is offered; the check below shows that not even the first was
  // written.
  EXPECT_EQ(HexToBytes(u"0102", out, 1), 0);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(HexToBytes(nullptr, nullptr, 0), 0);
  EXPECT_EQ(HexToBytes(nullptr, out, 2), 0);
}

TEST(HexRoundTripTest, EveryByteValue) {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // Two digits per byte make 512 units. The string keeps its own terminator behind them, which the
  // decoding call relies on.
  std::u16string text(512, u'\0');
  ASSERT_EQ(BytesToHex(bytes.data(), 256, text.data(), 512), 512);
  std::vector<std::uint8_t> back(256);
  ASSERT_EQ(HexToBytes(text.c_str(), back.data(), 256), 256);
  EXPECT_EQ(back, bytes);
}

}  // namespace
