// Placeholder substitution: the scan rule, PostScript escaping, sizes.
#include "keysettings/substitute_placeholder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs SubstitutePlaceholder over a table of templates and values, then over the cases a table
// cannot show: null arguments, tight buffers, the narrow form and a leading byte order mark. A
// call with a null buffer returns the size to allocate, and a second call with that size writes
// the text. The sizes count the closing NUL, so a return of 0 stands apart as failure.
struct Case {
  const char* name;
  const char16_t* value;
  const char16_t* templ;
  PlaceholderEscape escape;
  std::u16string expected;
  uint32_t size;  // the returned size, escaped replacements counted one longer
};

// The "escaped" row writes 12 units, plus the NUL and the one extra for an escaped replacement:
// 14. An empty value adds no extra, so "ab" stays at 3. The rows with several "<" fit a scan that
// passes over a "<" together with the unit after it: two hide the key, three leave the last one
// free to open it.
const Case kCases[] = {
    {"escaped", u"a(b)", u"(<*VXUserName>)", PlaceholderEscape::kPostScript, u"(a\\050b\\051)", 14},
    {"as is", u"a(b)", u"(<*VXUserName>)", PlaceholderEscape::kAsIs, u"(a(b))", 7},
    {"twice", u"v", u"<*VXUserName>-<*VXUserName>", PlaceholderEscape::kAsIs, u"v-v", 4},
    {"empty value", u"", u"a<*VXUserName>b<*VXUserName>", PlaceholderEscape::kPostScript, u"ab", 3},
    {"null value", nullptr, u"a<*VXUserName>b", PlaceholderEscape::kAsIs, u"ab", 3},
    {"two < skip the key", u"v", u"<<*VXUserName>", PlaceholderEscape::kAsIs, u"<<*VXUserName>", 15},
    {"three < find it", u"v", u"<<<*VXUserName>", PlaceholderEscape::kAsIs, u"<<v", 4},
    {"ends in <", u"v", u"abc<", PlaceholderEscape::kAsIs, u"abc<", 5},
    {"ends in <x", u"v", u"abc<x", PlaceholderEscape::kAsIs, u"abc<x", 6},
    {"key without >", u"v", u"<*VXUserName", PlaceholderEscape::kAsIs, u"<*VXUserName", 13},
    {"other key", u"v", u"<*Other>", PlaceholderEscape::kAsIs, u"<*Other>", 9},
    {"e acute in 1252", u"\u00e9", u"(<*VXUserName>)", PlaceholderEscape::kPostScript, u"(\\351)", 8},
    {"controls and backslash", u"\t\\\x7f", u"<*VXUserName>", PlaceholderEscape::kPostScript,
     u"\\011\\134\\177", 14},
};

TEST(SubstitutePlaceholder, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubstitutePlaceholder(u"*VXUserName", c.value, c.templ, nullptr, 0, c.escape), c.size);
    // The fill is not zero, so a NUL that the call failed to write cannot go unnoticed.
    std::vector<char16_t> buffer(c.size, u'#');
    EXPECT_EQ(SubstitutePlaceholder(u"*VXUserName", c.value, c.templ, buffer.data(), c.size, c.escape), c.size);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected);
  }
}

TEST(SubstitutePlaceholder, NullKeyOrTemplateGivesZero) {
  EXPECT_EQ(SubstitutePlaceholder(static_cast<const char16_t*>(nullptr), u"v", u"t", nullptr, 0,
                                  PlaceholderEscape::kAsIs),
            0u);
  EXPECT_EQ(SubstitutePlaceholder(u"*K", u"v", static_cast<const char16_t*>(nullptr), nullptr, 0,
                                  PlaceholderEscape::kAsIs),
            0u);
}

TEST(SubstitutePlaceholder, PieceWithoutRoomForTheNulStops) {
  // The array holds 8 units, but the limit that counts is the size passed in.
  char16_t buffer[8];
  // "ab" + "value" needs 7 units and the NUL: one short.
  EXPECT_EQ(SubstitutePlaceholder(u"*K", u"value", u"ab<*K>", buffer, 7, PlaceholderEscape::kAsIs), 0u);
  EXPECT_EQ(SubstitutePlaceholder(u"*K", u"value", u"ab<*K>", buffer, 8, PlaceholderEscape::kAsIs), 8u);
  EXPECT_EQ(std::u16string(buffer), u"abvalue");
  // The final rest also needs its NUL.
  EXPECT_EQ(SubstitutePlaceholder(u"*K", u"", u"abc", buffer, 3, PlaceholderEscape::kAsIs), 0u);
}

TEST(SubstitutePlaceholder, NarrowFormEscapesTheBytesAsGiven) {
  char buffer[32];
  // The byte E9 becomes \351 with no code page conversion. The text takes 10 characters, the NUL
  // one and the escaped replacement one more: 12.
  EXPECT_EQ(SubstitutePlaceholder("*K", "\xe9(", "(<*K>)", buffer, sizeof buffer, PlaceholderEscape::kPostScript),
            12u);
  EXPECT_STREQ(buffer, "(\\351\\050)");
  EXPECT_EQ(SubstitutePlaceholder("*K", "\xe9(", "(<*K>)", buffer, sizeof buffer, PlaceholderEscape::kAsIs), 5u);
  EXPECT_STREQ(buffer, "(\xe9()");
}

TEST(SubstitutePlaceholder, ByteOrderMarkSwitchesTheEscapedValueToUtf8) {
  char16_t buffer[32];
  ASSERT_NE(SubstitutePlaceholder(u"*K", u"\ufeff\u00e9", u"<*K>", buffer, 32, PlaceholderEscape::kPostScript), 0u);
  // The mark is kept and escaped too: EF BB BF gives \357\273\277, then C3 A9 gives \303\251.
  // Without the mark the same letter gives \351, as in the table.
  EXPECT_EQ(std::u16string(buffer), u"\\357\\273\\277\\303\\251");
}

}  // namespace
