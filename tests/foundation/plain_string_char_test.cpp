// The PostScript string character class.
#include "foundation/plain_string_char.h"

#include <gtest/gtest.h>

namespace {

// Compares IsPlainStringChar with the rule written out, for every unit below 0x200, then spells
// out some borders.
TEST(IsPlainStringCharTest, PrintableAsciiExceptParenthesesAndBackslash) {
  for (char16_t c = 0; c < 0x200; ++c) {
    const bool expected = c >= 0x20 && c <= 0x7E && c != u'(' && c != u')' && c != u'\\';
    EXPECT_EQ(IsPlainStringChar(c), expected) << "character " << static_cast<int>(c);
  }
  EXPECT_FALSE(IsPlainStringChar(u'\t'));
  EXPECT_FALSE(IsPlainStringChar(u'\x7F'));
  EXPECT_FALSE(IsPlainStringChar(u'\xFF'));
  // Lies far above the loop's range, so only this line covers it.
  EXPECT_FALSE(IsPlainStringChar(u'\xFEFF'));
  EXPECT_TRUE(IsPlainStringChar(u' '));
  EXPECT_TRUE(IsPlainStringChar(u'~'));
}

}  // namespace
