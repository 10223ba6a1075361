// Feature blocks: the exact text, the fixed-margin size estimate, refusals.
#include "keysettings/format_feature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks FormatFeature in its sizing and writing calls. Sizing returns an estimate, the lengths of
// key, option and code plus 62, and writing returns the true length with the terminator. For
// *Duplex, None and this code that is 7 + 4 + 33 + 62 = 106 against 82 written.
const std::u16string kCode33 = u"<</Duplex false>> setpagedevice  ";  // 33 characters

TEST(FormatFeature, WritesTheBlockAndReturnsItsLengthWithNul) {
  ASSERT_EQ(kCode33.size(), 33u);
  char16_t buffer[200];
  EXPECT_EQ(FormatFeature(u"*Duplex", u"None", kCode33.c_str(), nullptr, 0), 106u);
  EXPECT_EQ(FormatFeature(u"*Duplex", u"None", kCode33.c_str(), buffer, 106), 82u);
  EXPECT_EQ(std::u16string(buffer),
            u"%%BeginFeature: *Duplex None\r\n  " + kCode33 + u"\r\n%%EndFeature\r\n");
}

TEST(FormatFeature, CapacityBelowTheEstimateReceivesNothing) {
  char16_t buffer[200] = {u'x', 0};
  // The 82 characters would fit in 100, but the estimate decides. A result above the capacity
  // tells the caller that nothing was written.
  EXPECT_EQ(FormatFeature(u"*Duplex", u"None", kCode33.c_str(), buffer, 100), 106u);
  EXPECT_EQ(buffer[0], u'x');
}

TEST(FormatFeature, EmptyOrNullCodeGivesTheEmptyOptionBlock) {
  for (const char16_t* code : {static_cast<const char16_t*>(nullptr), u""}) {
    char16_t buffer[100];
    // The estimate counts no code, 7 + 4 + 62 = 73; the %%EmptyOption text comes out of the
    // margin.
    EXPECT_EQ(FormatFeature(u"*Duplex", u"None", code, nullptr, 0), 73u);
    EXPECT_EQ(FormatFeature(u"*Duplex", u"None", code, buffer, 73), 62u);
    EXPECT_EQ(std::u16string(buffer), u"%%BeginFeature: *Duplex None\r\n  %%EmptyOption\r\n%%EndFeature\r\n");
  }
}

TEST(FormatFeature, RefusesEmptyKeyAndNullOption) {
  char16_t buffer[100];
  EXPECT_EQ(FormatFeature(u"", u"None", u"x", buffer, 100), 0u);
  EXPECT_EQ(FormatFeature(static_cast<const char16_t*>(nullptr), u"None", u"x", buffer, 100), 0u);
  EXPECT_EQ(FormatFeature(u"*Duplex", nullptr, u"x", buffer, 100), 0u);
  // An empty option is allowed, unlike a null one, and leaves the space after the key in place.
  ASSERT_EQ(FormatFeature(u"*Duplex", u"", u"x", buffer, 100), 46u);
  EXPECT_EQ(std::u16string(buffer).substr(0, 26), u"%%BeginFeature: *Duplex \r\n");
}

TEST(FormatFeature, NarrowFormCountsBytes) {
  char buffer[100];
  EXPECT_EQ(FormatFeature("*Duplex", "None", "", nullptr, 0), 73u);
  EXPECT_EQ(FormatFeature("*Duplex", "None", "", buffer, 73), 62u);
  EXPECT_STREQ(buffer, "%%BeginFeature: *Duplex None\r\n  %%EmptyOption\r\n%%EndFeature\r\n");
}

}  // namespace
