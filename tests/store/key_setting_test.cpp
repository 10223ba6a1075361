// CKeySetting's own behaviour: comparison, binary and text forms, SetText.
#include <gtest/gtest.h>

#include <string>

#include "store/key_forest.h"
#include "store/str_soup.h"
#include "test_settings.h"

namespace {

using bidi::test::PlainSetting;
using bidi::test::OtherSetting;

using Soup = CStrSoupTmplt<LessSensitive>;

class KeySettingTest : public ::testing::Test {
 protected:
  // The soup comes first because the slot initializers below intern into it.
  Soup soup_;
  const SoupSlotID duplex_ = soup_.Intern(u"*Duplex");
  const SoupSlotID none_ = soup_.Intern(u"None");
};

TEST_F(KeySettingTest, GetTextWritesKeyValueAndDoubleNul) {
  const PlainSetting setting(duplex_, none_);
  // The result is the length needed, in characters: 7 for the key, 1 NUL, 4 for the value and 2
  // closing NULs make 14. A null buffer of size 0 just asks for it.
  EXPECT_EQ(setting.GetText(&soup_, nullptr, 0), 14u);
  std::u16string buffer(14, u'#');
  EXPECT_EQ(setting.GetText(&soup_, buffer.data(), 14), 14u);
  EXPECT_EQ(buffer, std::u16string(u"*Duplex\0None\0\0", 14));

  // One character short: the needed length is still returned and nothing is written, not even a
  // part.
  std::u16string small(13, u'#');
  EXPECT_EQ(setting.GetText(&soup_, small.data(), 13), 14u);
  EXPECT_EQ(small, std::u16string(13, u'#'));
}

TEST_F(KeySettingTest, GetTextOfMissingTexts) {
  std::u16string buffer(16, u'#');
  // Without a readable key, or without a soup, the result is 0 and the buffer stays untouched.
  EXPECT_EQ(PlainSetting(-1, none_).GetText(&soup_, buffer.data(), 16), 0u);
  EXPECT_EQ(PlainSetting(99, none_).GetText(&soup_, buffer.data(), 16), 0u);
  EXPECT_EQ(PlainSetting(duplex_, none_).GetText(nullptr, buffer.data(), 16), 0u);
  EXPECT_EQ(buffer, std::u16string(16, u'#'));
  // An unknown value reads as the empty text.
  EXPECT_EQ(PlainSetting(duplex_, 99).GetText(&soup_, buffer.data(), 16), 10u);
  // The empty value keeps its terminator: 7 + 1 + 0 + 2 gives 10.
  EXPECT_EQ(buffer.substr(0, 10), std::u16string(u"*Duplex\0\0\0", 10));
}

TEST_F(KeySettingTest, ComparisonNeedsSameClassAndSlots) {
  const PlainSetting setting(duplex_, none_);
  const PlainSetting same(duplex_, none_);
  const PlainSetting other_value(duplex_, -1);
  // Both slots match the first setting, so only the class can make this one unequal.
  const OtherSetting other_class(duplex_, none_);
  EXPECT_TRUE(setting.Equals(&same));
  EXPECT_FALSE(setting.Differs(&same));
  EXPECT_FALSE(setting.Equals(&other_value));
  EXPECT_FALSE(setting.Equals(&other_class));
  EXPECT_TRUE(setting.Differs(&other_class));
  EXPECT_FALSE(setting.CompareWith(nullptr));
  EXPECT_TRUE(setting.Equals(setting.Clone().get()));
}

TEST_F(KeySettingTest, BinaryValueIsLittleEndianSlot) {
  // Four different byte values make the order visible, and the fifth byte of the buffer shows that
  // nothing is written past four.
  PlainSetting setting(duplex_, 0x01020304);
  uint8_t bytes[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(setting.GetValue(&soup_, nullptr, 0), 4u);
  EXPECT_EQ(setting.GetValue(&soup_, bytes, 3), 4u);
  EXPECT_EQ(bytes[0], 0xEE);
  EXPECT_EQ(setting.GetValue(&soup_, bytes, 5), 4u);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{4, 3, 2, 1, 0xEE}));

  // Negative slots are all written as -1. The plain bytes of -7 would start with 0xF9.
  setting.SetValueSlot(-7);
  setting.GetValue(&soup_, bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(KeySettingTest, SetValueNeedsFourBytes) {
  PlainSetting setting(duplex_, none_);
  const uint8_t five[4] = {5, 0, 0, 0};
  EXPECT_EQ(setting.SetValue(&soup_, five, 3), 0u);
  // A short or null input returns 0 and leaves the old value slot in place.
  EXPECT_EQ(setting.SetValue(&soup_, nullptr, 4), 0u);
  EXPECT_EQ(setting.GetValueSlot(), none_);
  // No forest is passed, so 5 is stored without a check that it is an option of the key, unlike in
  // SetText.
  EXPECT_EQ(setting.SetValue(&soup_, five, 4), 4u);
  EXPECT_EQ(setting.GetValueSlot(), 5);
  // These bytes read as -16 in little-endian order, and any such negative slot is stored as -1.
  const uint8_t negative[4] = {0xF0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(setting.SetValue(&soup_, negative, 4), 4u);
  EXPECT_EQ(setting.GetValueSlot(), -1);
}

TEST_F(KeySettingTest, SetTextAcceptsOnlyOptionsOfTheKey) {
  OptionForest forest;
  const PlainSetting prototype(duplex_, none_);
  forest.AddOption(duplex_, COptData(&prototype, none_, none_, -1));

  PlainSetting setting(duplex_, -1);
  // The key text may be null, because the options are looked up under the setting's own key slot.
  EXPECT_EQ(setting.SetText(&soup_, &forest, nullptr, u"None"), 1);
  EXPECT_EQ(setting.GetValueSlot(), none_);

  // Not an option: refused, value kept, but the text was interned.
  EXPECT_EQ(setting.SetText(&soup_, &forest, u"*Duplex", u"DuplexTumble"), 0);
  EXPECT_EQ(setting.GetValueSlot(), none_);
  // Interning comes before the option lookup, so even a refused text adds to the soup.
  EXPECT_GE(soup_.Find(u"DuplexTumble"), 0);

  EXPECT_EQ(setting.SetText(nullptr, &forest, nullptr, u"None"), 0);
  EXPECT_EQ(setting.SetText(&soup_, nullptr, nullptr, u"None"), 0);
  EXPECT_EQ(setting.SetText(&soup_, &forest, nullptr, nullptr), 0);
  // An option of another key does not count.
  PlainSetting other_key(soup_.Intern(u"*Collate"), -1);
  // "None" is in the soup and is an option of *Duplex, but the lookup under *Collate finds
  // nothing.
  EXPECT_EQ(other_key.SetText(&soup_, &forest, nullptr, u"None"), 0);
  EXPECT_EQ(other_key.GetValueSlot(), -1);
}

}  // namespace
