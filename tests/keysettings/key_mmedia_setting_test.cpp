// The mixed-media grid: cells by name, text and feature code, translation
// of the binary value between soups, clones.
#include "keysettings/key_mmedia_setting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store/str_soup.h"
#include "test_records.h"

namespace {

using bidi::test::Bytes;
using bidi::test::View;

// The double-NUL list of GetText.
std::u16string Text(const CKeySetting& setting) {
  // The first call, without a buffer, gives an estimate that can exceed the real length. The
  // second returns the units written, and the result is cut to that count with the closing NULs
  // kept.
  const uint32_t size = setting.GetText(nullptr, nullptr, 0);
  std::u16string buffer(size, u'#');
  const uint32_t written = setting.GetText(nullptr, buffer.data(), size);
  return buffer.substr(0, written);
}

TEST(MixedMediaSetting, GridFromTheRecord) {
  CStrSoupTmplt<LessSensitive> soup;
  // Key 7 with two rows of three cells; at four bytes per cell this gives the 24 bytes expected
  // below.
  const Bytes bytes = bidi::test::MixedMediaRecord(7, 2, 3);
  const PPDParser::EntryRecord record = View(bytes);
  const auto setting = CKeyMMediaSetting::Create(&soup, &record);
  ASSERT_NE(setting, nullptr);
  const auto& grid = dynamic_cast<const CKeyMMediaSetting&>(*setting);
  EXPECT_EQ(grid.GetKeySlot(), 7);
  EXPECT_EQ(grid.GetCellBytes(), 24u);
  uint8_t buffer[24] = {0xAA};
  // One byte short, the call still reports the 24 bytes needed but writes nothing, so the 0xAA
  // marker stays.
  EXPECT_EQ(grid.GetValue(&soup, buffer, 23), 24u);
  EXPECT_EQ(buffer[0], 0xAA);

  const Bytes other = bidi::test::StringSoupRecord(7, 2);
  const PPDParser::EntryRecord wrong = View(other);
  EXPECT_EQ(CKeyMMediaSetting::Create(&soup, &wrong), nullptr);
  // 32767 x 32767 is 1,073,676,289 cells, or 4,294,705,156 bytes, which is beyond a signed 32-bit
  // size. The creator must refuse such a record instead of allocating for it.
  const Bytes huge = bidi::test::MixedMediaRecord(7, 32767, 32767);
  const PPDParser::EntryRecord too_big = View(huge);
  EXPECT_EQ(CKeyMMediaSetting::Create(&soup, &too_big), nullptr);
  // The constructor can be called without the creator's checks, so a negative dimension has to
  // count as an empty grid.
  EXPECT_EQ(CKeyMMediaSetting(7, -2, 3).GetCellBytes(), 0u);
}

TEST(MixedMediaSetting, TextAndFeatureCodeOfTheCells) {
  CKeyMMediaSetting grid(0, 2, 3);
  EXPECT_EQ(grid.GetText(nullptr, nullptr, 0), 0u);
  ASSERT_EQ(grid.SetText(nullptr, nullptr, u"RangeNum1", u"1-3"), 1);
  ASSERT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp1_0", u"Letter"), 1);
  // The estimate is the value length plus a fixed allowance for the name: 29 for a range cell and
  // 33 for a property cell. Here that makes 32 + 39 = 71 units, while the list really takes 37.
  // Empty cells add nothing.
  EXPECT_EQ(grid.GetText(nullptr, nullptr, 0), (3 + 29) + (6 + 33));
  EXPECT_EQ(Text(grid), std::u16string(u"*RangeNum1\0" u"1-3\0*RangeProp1_0\0Letter\0\0", 37));

  // Room for the first pair only: the list ends there.
  char16_t small[40];
  // Room is checked against the estimate, not the real length. The first pair needs 3 + 29 = 32
  // units of space although only 16 are written, so 32 is just enough and 31 yields nothing at
  // all.
  EXPECT_EQ(grid.GetText(nullptr, small, 32), 16u);
  EXPECT_EQ(std::u16string(small, 16), std::u16string(u"*RangeNum1\0" u"1-3\0\0", 16));
  EXPECT_EQ(grid.GetText(nullptr, small, 31), 0u);

  CStrSoupTmplt<LessSensitive> soup;
  const CKeyContext context{nullptr, &soup, 1252, nullptr};
  const std::u16string expected =
      u"%%BeginFeature: RangeNum1 1-3\r\n  %%EmptyOption\r\n%%EndFeature\r\n"
      u"%%BeginFeature: RangeProp1_0 Letter\r\n  %%EmptyOption\r\n%%EndFeature\r\n";
  // Each filled cell is estimated on its own, 73 and 79 units here, and one NUL is added for the
  // whole, giving 153. The text written is 62 + 68 units plus the NUL, so callers must use the
  // returned count and not the estimate.
  const uint32_t estimate = grid.GetFeatureCodeW(&context, nullptr, 0);
  EXPECT_EQ(estimate, (9 + 3 + 62 - 1) + (12 + 6 + 62 - 1) + 1u);
  std::u16string code(estimate, u'#');
  EXPECT_EQ(grid.GetFeatureCodeW(&context, code.data(), estimate), expected.size() + 1);
  EXPECT_EQ(std::u16string(code.c_str()), expected);
  std::string narrow(estimate, '#');
  EXPECT_EQ(grid.GetFeatureCodeA(&context, narrow.data(), estimate), expected.size() + 1);
  // Sixty units cannot hold even the first block of 62, and the result is 0, not a partial text.
  EXPECT_EQ(grid.GetFeatureCodeW(&context, code.data(), 60), 0u);
  EXPECT_EQ(grid.GetFeatureCodeW(nullptr, nullptr, 0), 0u);
}

TEST(MixedMediaSetting, SetTextNamesAndIndices) {
  CKeyMMediaSetting grid(0, 2, 3);
  // Cell names are matched without regard to case, yet GetText writes them in their fixed
  // spelling, "*RangeNum0".
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"rangenum0", u"a"), 1);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp0", u"b"), 0);
  // The first of the three cells in a row holds the range, which leaves property indices 0 and 1.
  // Index 2 is therefore already outside the row.
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp0_2", u"c"), 0);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp0_1", u"d"), 1);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp0_-1", u"e"), 0);
  // The property index is offset by the range cell. Adding one to 2147483647 would overflow a
  // signed 32-bit integer, so the index has to be rejected without relying on that sum.
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeProp0_2147483647", u"e"), 0);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeNum-1", u"e"), 0);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"Other0", u"e"), 0);
  EXPECT_EQ(grid.SetText(nullptr, nullptr, nullptr, u"e"), 0);
  EXPECT_EQ(Text(grid), std::u16string(u"*RangeNum0\0a\0*RangeProp0_1\0d\0\0", 30));

  // A rejected row still interns its value in the grid's own soup.
  const std::unique_ptr<CKeySetting> before = grid.Clone();
  EXPECT_EQ(grid.SetText(nullptr, nullptr, u"RangeNum5", u"kept"), 0);
  EXPECT_GE(grid.GetOwnSoup().Find(u"kept"), 0);
  // Clearing empties the cells of this grid only. The clone taken earlier still lists both texts,
  // so it shares no cells with its source.
  grid.ClearValues();
  EXPECT_EQ(grid.GetText(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(Text(*before), std::u16string(u"*RangeNum0\0a\0*RangeProp0_1\0d\0\0", 30));
}

TEST(MixedMediaSetting, BinaryValueTranslatesBetweenSoups) {
  CKeyMMediaSetting grid(0, 1, 2);
  grid.SetText(nullptr, nullptr, u"RangeNum0", u"1-2");
  grid.SetText(nullptr, nullptr, u"RangeProp0_0", u"A4");

  CStrSoupTmplt<LessSensitive> config;
  // An extra text shifts the slot numbers in this soup away from those in the grid's own soup.
  // Without it, a value copied across untranslated could pass by chance.
  config.Intern(u"unrelated");
  uint8_t cells[8];
  ASSERT_EQ(grid.GetValue(&config, cells, sizeof cells), 8u);
  // A cell carries the slot plus one, numbered in the caller's soup. Cells are four bytes wide
  // with the low byte first, so bytes 0 and 4 are enough to tell these small slots apart.
  EXPECT_EQ(cells[0], config.Find(u"1-2") + 1);
  EXPECT_EQ(cells[4], config.Find(u"A4") + 1);

  // A fresh setting takes the configuration's slots and keeps the texts.
  CKeyMMediaSetting copy(0, 1, 2);
  ASSERT_EQ(copy.SetValue(&config, cells, sizeof cells), 8u);
  EXPECT_EQ(Text(copy), Text(grid));
  uint8_t again[8];
  // Going back through the same soup must give identical bytes, although the copy has meanwhile
  // held the texts under its own slots.
  copy.GetValue(&config, again, sizeof again);
  EXPECT_EQ(std::memcmp(cells, again, 8), 0);

  // Without a soup holding texts the cells stay untranslated until one comes.
  CKeyMMediaSetting pending(0, 1, 2);
  CStrSoupTmplt<LessSensitive> empty;
  pending.SetValue(&empty, cells, sizeof cells);
  pending.SetValue(&config, cells, sizeof cells);
  EXPECT_EQ(Text(pending), Text(grid));
}

TEST(MixedMediaSetting, CloneSurvivesItsSourceAndComparesByKeyOnly) {
  auto grid = std::make_unique<CKeyMMediaSetting>(4, 1, 1);
  grid->SetText(nullptr, nullptr, u"RangeNum0", u"5");
  const std::unique_ptr<CKeySetting> copy = grid->Clone();
  CKeyMMediaSetting other(4, 1, 1);
  EXPECT_TRUE(grid->Equals(copy.get()));
  // The other grid has no cell filled and is still equal, because the cell texts take no part in
  // the comparison.
  EXPECT_TRUE(grid->Equals(&other));
  EXPECT_FALSE(grid->Differs(&other));
  // Destroying the source before reading the clone shows that the clone owns its soup. With a
  // borrowed soup, its cell slots would refer to freed texts.
  grid.reset();
  EXPECT_EQ(Text(*copy), std::u16string(u"*RangeNum0\0" u"5\0\0", 14));
}

}  // namespace
