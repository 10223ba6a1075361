// The wide text of a discovery result: as many units as bytes, zero-filled
// after multi-byte text, nothing for an empty result.
#include "server/discovery_text.h"

#include <gtest/gtest.h>

namespace {

std::vector<char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DiscoveryTextTest, ConvertsToAsManyUnitsAsBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"Ascii", "printer=office1\naddress=192.0.2.10", u"printer=office1\naddress=192.0.2.10"},
      {"AnsiCodePage", "caf\xe9", u"caf\u00e9"},
      // Mark and "caf\u00e9" in eight bytes convert to five units; three zeros follow.
      {"Utf8WithMark", "\xef\xbb\xbf" "caf\xc3\xa9", std::u16string(u"\ufeffcaf\u00e9\0\0\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = DiscoveryText(Bytes(c.bytes));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), c.bytes.size());
    EXPECT_EQ(*text, c.expected);
  }
}

TEST(DiscoveryTextTest, EmptyResultGivesNothing) { EXPECT_FALSE(DiscoveryText({}).has_value()); }

}  // namespace
