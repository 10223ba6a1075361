// Soup settings: the soup blob as value, comparison and clones.
#include "keysettings/key_soup_setting.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_records.h"

namespace {

using bidi::test::Bytes;
using bidi::test::View;

TEST(SoupSetting, BlobOfTheRecordsSize) {
  CStrSoupTmplt<LessSensitive> soup;
  soup.Intern(u"a");
  soup.Intern(u"bc");
  // The record's number counts 16-bit units, so 40 gives a value of 80 bytes whatever the soup
  // holds.
  const Bytes bytes = bidi::test::StringSoupRecord(3, 40);
  const PPDParser::EntryRecord record = View(bytes);
  const auto setting = CKeySoupSetting::Create(&soup, &record);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->GetKeySlot(), 3);

  std::vector<uint8_t> blob(80, 0xAA);
  // One byte short of 80, the call still returns the size needed but leaves the buffer alone, as
  // the surviving 0xAA shows.
  EXPECT_EQ(setting->GetValue(&soup, blob.data(), 79), 80u);
  EXPECT_EQ(blob[0], 0xAA);
  EXPECT_EQ(setting->GetValue(&soup, blob.data(), 80), 80u);
  EXPECT_EQ(blob[0], 48);   // soup blob header
  EXPECT_EQ(blob[79], 0);   // zero-filled past the blob's 61 bytes

  // The blob goes into an empty soup, so both strings must come from the bytes, and "bc" must
  // return to slot 1 because slots are what other data refers to.
  CStrSoupTmplt<LessSensitive> rebuilt;
  EXPECT_EQ(setting->SetValue(&rebuilt, blob.data(), 80), 80u);
  EXPECT_EQ(rebuilt.GetCount(), 2u);
  EXPECT_EQ(std::u16string(rebuilt.GetString(1)), u"bc");
  // A soup setting has no text form: reading gives 0 and writing is refused with 0.
  EXPECT_EQ(setting->GetText(&soup, nullptr, 0), 0u);
  EXPECT_EQ(setting->SetText(&soup, nullptr, nullptr, u"x"), 0);
}

TEST(SoupSetting, NumberZeroStillWritesWhatFits) {
  CStrSoupTmplt<LessSensitive> soup;
  CKeySoupSetting setting(1, 0);
  std::vector<uint8_t> blob(48, 0xAA);
  // With a number of 0 the result is 0, yet the header is written. A result of 0 therefore does
  // not mean that the buffer was left untouched.
  EXPECT_EQ(setting.GetValue(&soup, blob.data(), 48), 0u);
  EXPECT_EQ(blob[0], 48);
}

TEST(SoupSetting, ComparesByKeyAndClonesItsSoup) {
  CKeySoupSetting a(1, 10);
  CKeySoupSetting b(1, 20);
  a.GetOwnSoup().Intern(u"x");
  // The two differ in their number (10 and 20) and in their own soups, so equality here can rest
  // only on the shared key slot 1.
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Differs(&b));
  const std::unique_ptr<CKeySetting> copy = a.Clone();
  auto& soup_copy = dynamic_cast<CKeySoupSetting&>(*copy);
  EXPECT_EQ(soup_copy.GetUnitCount(), 10);
  EXPECT_EQ(soup_copy.GetOwnSoup().Find(u"x"), 0);
  // Adding to the original after cloning leaves the clone at one string, so the clone owns a
  // separate soup and does not share the original's.
  a.GetOwnSoup().Intern(u"y");
  EXPECT_EQ(soup_copy.GetOwnSoup().GetCount(), 1u);
}

TEST(SoupSetting, OtherRecordTypesGiveNothing) {
  CStrSoupTmplt<LessSensitive> soup;
  // Both records carry a usable key slot 1, so Create has to refuse them by their type.
  for (const Bytes& bytes : {bidi::test::JobNoteRecord(1, -1, 4), bidi::test::OptionKeyRecord(1, -1, {}, {})}) {
    const PPDParser::EntryRecord record = View(bytes);
    EXPECT_EQ(CKeySoupSetting::Create(&soup, &record), nullptr);
  }
}

}  // namespace
