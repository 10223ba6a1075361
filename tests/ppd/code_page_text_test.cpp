// Decoding of PPD bytes: the ASCII and single-byte tables must give exactly
// what the platform converter gives, wherever the bytes fall in a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "ppd/code_page_text.h"

namespace PPDParser {
namespace {

std::u16string Decode(std::uint16_t code_page, const std::string& bytes) {
  std::u16string units(bytes.size(), u'\0');
  units.resize(DecodeBytes(code_page, bytes, units.data()));
  return units;
}

std::u16string Convert(std::uint16_t code_page, const std::string& bytes) {
  platform::Result<std::u16string> wide = platform::NarrowToWide(code_page, bytes);
  if (!wide.ok()) return u"";
  return wide->substr(0, bytes.size());
}

TEST(DecodeBytes, AgreesWithTheConverter) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  const std::string ascii(40, 'a');
  const std::vector<std::string> lines = {
      "",
      ascii.substr(0, 15),
      ascii.substr(0, 16),
      ascii.substr(0, 33),
      every_byte,
      "*fr.PageSize Legal/L\xC3\xA9gal US: \"\"",  // UTF-8 read as a single-byte page
      ascii.substr(0, 16) + "\xE9",                // high byte after a whole block
      std::string(1, '\xE9').append(ascii, 0, 31),  // high byte inside the first block
      "\x93\xFA\x96\x7B",
  };
  for (std::uint16_t code_page : {3, 1250, 1251, 1252, 1254, 932, 65001}) {
    for (const std::string& line : lines) {
      EXPECT_EQ(Decode(code_page, line), Convert(code_page, line)) << "code page " << code_page << ", line "
                                                                  << line.size() << " bytes";
    }
  }
}

// Lines are decoded in blocks of 16, 8 and 4 bytes that overlap at the tail:
// a high byte must be seen wherever it falls, whatever the line length.
TEST(DecodeBytes, FindsAHighByteAtEveryPosition) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string line(length, 'a');
      line[at] = '\xE9';
      for (std::uint16_t code_page : {1252, 65001}) {
        EXPECT_EQ(Decode(code_page, line), Convert(code_page, line))
            << "code page " << code_page << ", byte " << at << " of " << length;
      }
    }
  }
}

TEST(DecodeBytes, SingleBytePagesMapTheHighHalf) {
  EXPECT_EQ(Decode(1252, "\x80\x81\xE9"), u"\u20AC\u0081\u00E9");  // 0x81 is undefined: its C1 control
  EXPECT_EQ(Decode(1251, "\xC0\xFF"), u"\u0410\u044F");
  EXPECT_EQ(Decode(1250, "\x8A"), u"\u0160");
  EXPECT_EQ(Decode(999, "\xE9"), u"");  // unsupported code page
  EXPECT_EQ(Decode(999, "plain"), u"plain");
}

}  // namespace
}  // namespace PPDParser
