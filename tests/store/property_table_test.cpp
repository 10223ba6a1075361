// The property table's rows against a hand-copied sample, and its lookups.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/property_table.h"

namespace {

// Each case ties the constant, the row's own number, its text and its name together. The constant
// is compared with a literal number, so a shifted constant fails even if the table has shifted
// with it.
TEST(PropertyTableTest, SampleRowsMatch) {
  struct Case {
    int32_t constant;
    int32_t number;
    const char16_t* text;
    const char16_t* name;
  };
  const Case cases[] = {
      {VX_PROP_TRUE_TYPE_SETTING, 5000, u"*VX_TRUE_TYPE_SETTING", u"VX_PROP_TRUE_TYPE_SETTING"},
      {VX_LOCAL_PROP_SCALE, 5004, u"*VXScale", u"VX_LOCAL_PROP_SCALE"},
      {VX_PROP_PSTTFONTSETTING, 5015, u"*!dmTTOption", u"VX_PROP_PSTTFONTSETTING"},
      {VX_PROP_BIDI_VXSimulation, 5022, u"*~VXSimulation", u"VX_PROP_BIDI_VXSimulation"},
      {VX_PROP_LDAP_SERVER, 5028, u"LDAP_server", u"VX_PROP_LDAP_SERVER"},
      {VX_PROP_ENCRYPTFLAG, 5040, u"Encrypt", u"VX_PROP_ENCRYPTFLAG"},
      {VX_RIP_SADDLELEFT, 5042, u"TwoUp", u"VX_RIP_SADDLELEFT"},
      {VX_PROP_NOUNITS, 5058, u"No Units", u"VX_PROP_NOUNITS"},
      {VX_NUMCOPIES, 5066, u"*VX_NUMCOPIES", u"VX_NUMCOPIES"},
      {VX_PROP_PPXFLAGS, 5079, u"*DAVFlags", u"VX_PROP_PPXFLAGS"},
      {VX_PROP_PAGESIZE, 5095, u"*PageSize", u"VX_PROP_PAGESIZE"},
      {VX_PROP_LDAPYES, 5098, u"YES", u"VX_PROP_LDAPYES"},
      {VX_PROP_TWO, 5101, u"2", u"VX_PROP_TWO"},
      {VX_PROP_KORCUSTOMPAGESIZE, 5130, u"**CustomPageSize", u"VX_PROP_KORCUSTOMPAGESIZE"},
      {VX_PROP_JPNUMCOPIES, 5132, u"*num copies", u"VX_PROP_JPNUMCOPIES"},
      {VX_PROP_VERSION_ONE, 5140, u"1", u"VX_PROP_VERSION_ONE"},
      {VX_PROP_DEFAULT_BIDI_STATE_OFF, 5146, u"*VXDefaultBiDiStateOff",
       u"VX_PROP_DEFAULT_BIDI_STATE_OFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.constant, c.number);
    const PropertyRow* row = GetPropertyRow(c.number);
    // Stops the test before a null row is dereferenced; the remaining cases are then not run.
    ASSERT_NE(row, nullptr) << c.number;
    EXPECT_EQ(row->number, c.number);
    // Building a string from the row's pointer makes this compare characters, not addresses.
    EXPECT_EQ(std::u16string(row->text), c.text);
    EXPECT_EQ(std::u16string(row->name), c.name);
  }
}

// The soup tells texts apart exactly, so every row needs its own text.
TEST(PropertyTableTest, TextsAndNamesAreDistinct) {
  std::set<std::u16string> texts;
  std::set<std::u16string> names;
  // The end of the range is exclusive. Numbers must have no gaps, since a missing row in between
  // ends the test.
  for (int32_t number = kFirstPropertyNumber; number < kFirstPropertyNumber + kPropertyCount;
       ++number) {
    const PropertyRow* row = GetPropertyRow(number);
    ASSERT_NE(row, nullptr) << number;
    // insert().second is false when an equal string is already in the set, so a repeated text is
    // reported at the higher of its two numbers. The sets hold strings, not pointers, so equal
    // texts at different addresses still collide.
    EXPECT_TRUE(texts.insert(row->text).second) << number;
    EXPECT_TRUE(names.insert(row->name).second) << number;
  }
}

TEST(PropertyTableTest, NumbersOutsideTheTableHaveNoRow) {
  // 4999 and 5147 lie directly beside 5000 and 5146, the lowest and highest numbers sampled above,
  // and so catch a bound that is off by one. The extremes catch an index calculation that
  // overflows: INT32_MIN minus 5000 does not fit in 32 bits.
  for (int32_t number : {4999, 5147, 0, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(GetPropertyRow(number), nullptr) << number;
  }
}

}  // namespace
