// Range settings: units, clamping, value text, comparison, feature code of
// ranges, scales and copies.
#include "keysettings/key_range_setting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "keysettings/key_copies_range.h"
#include "keysettings/key_scale_range.h"
#include "keysettings/key_setting_factory.h"
#include "store/kv_cache.h"
#include "store/property_table.h"
#include "store/str_soup.h"
#include "test_records.h"

namespace {

using bidi::test::Bytes;
using bidi::test::RangeRecord;
using bidi::test::View;

// Builds ranges through the setting factory, so each test gets the class that belongs to its key.
// The soup, forest and value cache are shared through one context, which makes the order of calls
// within a test matter.
class RangeSettingTest : public ::testing::Test {
 protected:
  // A range setting made from a record of \p key with the given numbers.
  std::unique_ptr<CKeyBaseSetting> Make(const char16_t* key, double minimum, double maximum, double value,
                                        const char16_t* invocation = nullptr) {
    const int16_t key_slot = static_cast<int16_t>(soup_.Intern(key));
    const int16_t code = invocation != nullptr ? static_cast<int16_t>(soup_.Intern(invocation)) : -1;
    const Bytes bytes = RangeRecord(1, key_slot, code, minimum, maximum, value);
    const PPDParser::EntryRecord record = View(bytes);
    // The factory chooses the class by key: *VXScale gives a scale range and *VX_NUMCOPIES a
    // copies range.
    return CreateKeySetting(&soup_, &record);
  }
  static const CKeyRangeSetting& Range(const std::unique_ptr<CKeyBaseSetting>& setting) {
    // Casting to a reference throws when the setting is not a range, which fails the test instead
    // of going on with a null pointer.
    return dynamic_cast<const CKeyRangeSetting&>(*setting);
  }
  // The value text of GetText.
  std::u16string ValueText(const CKeySetting& setting) {
    char16_t buffer[128];
    const uint32_t size = setting.GetText(&soup_, buffer, 128);
    EXPECT_GT(size, 0u);
    // The inner string stops at the NUL after the key, so one position further the value begins.
    return std::u16string(buffer + std::u16string(buffer).size() + 1);
  }
  std::u16string FeatureCode(const CKeyBaseSetting& setting) {
    // An empty result means that measuring already gave 0, while "(nothing)" means a size was
    // announced and the filling call then wrote nothing. Announced sizes can be too large, so the
    // text is taken up to its NUL.
    const uint32_t size = setting.GetFeatureCodeW(&context_, nullptr, 0);
    if (size == 0) return u"";
    std::u16string buffer(size, u'#');
    if (setting.GetFeatureCodeW(&context_, buffer.data(), size) == 0) return u"(nothing)";
    return std::u16string(buffer.c_str());
  }

  CStrSoupTmplt<LessSensitive> soup_;
  OptionForest forest_;
  KVCache values_;
  CKeyContext context_{&forest_, &soup_, 1252, &values_};
};

TEST_F(RangeSettingTest, SetTextClampsAndReadsTheLeadingNumber) {
  const auto setting = Make(u"*VXMargin", 1, 999, 10);
  EXPECT_EQ(Range(setting).GetState().current, 10);
  EXPECT_EQ(Range(setting).GetState().minimum, 1);
  EXPECT_EQ(Range(setting).GetState().maximum, 999);
  // With bounds 1 and 999, "1000" is lowered to 999 and "0" raised to 1. Reading stops at the
  // first character that no longer belongs to a number, so "12abc" gives 12. Text without a number
  // and "nan" both end at the minimum, so nothing outside the bounds is ever stored from this
  // table.
  const struct {
    const char16_t* text;
    double stored;
  } cases[] = {{u"1000", 999}, {u"0", 1}, {u"12abc", 12}, {u"  7.25e0x", 7.25}, {u"x", 1}, {u"nan", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(setting->SetText(&soup_, &forest_, nullptr, c.text), 1);
    EXPECT_EQ(Range(setting).GetState().current, c.stored);
  }
  // A missing soup or text is refused with 0 and is not read as zero.
  EXPECT_EQ(setting->SetText(nullptr, &forest_, nullptr, u"5"), 0);
  EXPECT_EQ(setting->SetText(&soup_, &forest_, nullptr, nullptr), 0);
}

TEST_F(RangeSettingTest, MillimetreKeysConvertToPoints) {
  const auto setting = Make(u"*VXBookMargin", 0, 100, 0);  // record numbers in millimetres
  // One inch is 72 points or 25.4 millimetres, so the factor is about 2.8346. State and binary
  // value are in points, while record and text use millimetres.
  EXPECT_DOUBLE_EQ(Range(setting).GetUnitFactor(), 72 / 25.4);
  const double points = 36;
  uint8_t bytes[8];
  std::memcpy(bytes, &points, 8);
  // The binary form is taken as points without conversion; 36 / 2.8346 then shows as 12.7 in the
  // text. In the other direction the text "10" is multiplied and stored as about 28.35.
  ASSERT_EQ(setting->SetValue(&soup_, bytes, 8), 8u);
  EXPECT_EQ(ValueText(*setting), u"12.700000");
  ASSERT_EQ(setting->SetText(&soup_, &forest_, nullptr, u"10"), 1);
  EXPECT_DOUBLE_EQ(Range(setting).GetState().current, 28.34645669291339);
}

TEST_F(RangeSettingTest, ValueTextDropsDecimalsOfWholeNumbersWhateverTheLocale) {
  const auto setting = Make(u"*VXMargin", 0, 100, 10);
  EXPECT_EQ(ValueText(*setting), u"10");
  setting->SetText(&soup_, &forest_, nullptr, u"10.5");
  EXPECT_EQ(ValueText(*setting), u"10.500000");
  // A locale with a decimal comma changes neither reading nor writing.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // The check runs only where this locale is installed. Number parsing that followed it would
  // expect a comma and stop at the point, reading "2.5" as 2.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
    setting->SetText(&soup_, &forest_, nullptr, u"2.5");
    EXPECT_EQ(ValueText(*setting), u"2.500000");
    // The locale belongs to the whole process, so it has to be restored or later tests would run
    // under it.
    std::setlocale(LC_ALL, saved.c_str());
  }
}

TEST_F(RangeSettingTest, GetTextWritesOnlyWhenItFits) {
  const auto setting = Make(u"*VXMargin", 0, 100, 10);
  const uint32_t needed = 10 + 3 + 1;  // "*VXMargin" NUL "10" NUL NUL
  char16_t buffer[32] = {u'#'};
  EXPECT_EQ(setting->GetText(&soup_, nullptr, 0), needed);
  // Unlike feature code, which gives 0 for a small buffer, this returns the size needed and leaves
  // the buffer as it was. A non-zero result alone does not mean that text was written.
  EXPECT_EQ(setting->GetText(&soup_, buffer, needed - 1), needed);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(setting->GetText(&soup_, buffer, 32), needed);
  EXPECT_EQ(std::u16string(buffer, needed), std::u16string(u"*VXMargin\0" u"10\0\0", needed));
  EXPECT_EQ(setting->GetText(nullptr, buffer, 32), 0u);
}

TEST_F(RangeSettingTest, CompareWithRoundsToThousandths) {
  // 10.0004 and 10.0001 both round to 10.000, while 10.0006 rounds to 10.001. The first and third
  // differ by less than the first two comparisons might suggest, so it is the rounding that
  // decides and not the distance.
  const auto a = Make(u"*VXMargin", 0, 100, 10.0004);
  const auto b = Make(u"*VXMargin", 0, 100, 10.0001);
  const auto c = Make(u"*VXMargin", 0, 100, 10.0006);
  EXPECT_TRUE(a->CompareWith(b.get()));
  EXPECT_TRUE(Range(a).Equals(&Range(b)));
  EXPECT_FALSE(a->CompareWith(c.get()));
  EXPECT_TRUE(Range(a).Differs(&Range(c)));
  // The bounds belong to the comparison too; with the same current value, a maximum of 50 in place
  // of 100 makes the settings differ.
  const auto other_bounds = Make(u"*VXMargin", 0, 50, 10.0004);
  EXPECT_FALSE(a->CompareWith(other_bounds.get()));
  const auto scale = Make(u"*VXScale", 0, 100, 10.0004);
  EXPECT_FALSE(a->CompareWith(scale.get()));
}

TEST_F(RangeSettingTest, CloneIsIndependent) {
  const auto setting = Make(u"*VXMargin", 0, 100, 10);
  const std::unique_ptr<CKeySetting> copy = setting->Clone();
  EXPECT_TRUE(copy->Equals(setting.get()));
  // Changing the copy must not reach the source, which still holds 10.
  copy->SetText(&soup_, &forest_, nullptr, u"20");
  EXPECT_EQ(Range(setting).GetState().current, 10);
  EXPECT_FALSE(copy->Equals(setting.get()));
}

TEST_F(RangeSettingTest, FeatureCodeFillsTheValueIntoTheInvocation) {
  const auto setting = Make(u"*VXMargin", 0, 100, 10, u"<*VXMargin> setmargin");
  // The value goes into the BeginFeature line and also replaces the placeholder in the invocation.
  EXPECT_EQ(FeatureCode(*setting), u"%%BeginFeature: *VXMargin 10\r\n  10 setmargin\r\n%%EndFeature\r\n");
  char narrow[128];
  ASSERT_GT(setting->GetFeatureCodeA(&context_, narrow, sizeof narrow), 0u);
  EXPECT_STREQ(narrow, "%%BeginFeature: *VXMargin 10\r\n  10 setmargin\r\n%%EndFeature\r\n");
  const auto no_invocation = Make(u"*VXOther", 0, 100, 10);
  // Without an invocation a plain range still writes its block, with EmptyOption as the body.
  EXPECT_EQ(FeatureCode(*no_invocation), u"%%BeginFeature: *VXOther 10\r\n  %%EmptyOption\r\n%%EndFeature\r\n");
  EXPECT_EQ(setting->GetFeatureCodeW(nullptr, nullptr, 0), 0u);
}

TEST_F(RangeSettingTest, KeyFlaggedNoMinEmitsNothingAtItsMinimum) {
  const auto setting = Make(u"*VXMargin", 2, 100, 2, u"<*VXMargin> setmargin");
  const SoupSlotID key = setting->GetKeySlot();
  // The value sits at its minimum here and code is still written, so the minimum alone suppresses
  // nothing.
  EXPECT_NE(FeatureCode(*setting), u"");
  // The flag is read from the forest when the code is built, so the existing setting reacts to it
  // at once. At 2 nothing is written, and raising the value to 3 brings the code back.
  forest_.SetKeyData(key, CKeyData(key, key, soup_.Intern(u"NoMin")));
  EXPECT_EQ(FeatureCode(*setting), u"");
  setting->SetText(&soup_, &forest_, nullptr, u"3");
  EXPECT_NE(FeatureCode(*setting), u"");
}

TEST_F(RangeSettingTest, ScaleCodeCarriesTheFactor) {
  const auto setting = Make(u"*VXScale", 25, 400, 75, u"<*VXScale> dup scale");
  ASSERT_NE(dynamic_cast<const CKeyScaleRange*>(setting.get()), nullptr);
  // The comment line shows the percentage, 75, and the body the factor 75 / 100 = 0.75, which is
  // what the scale operator needs.
  EXPECT_EQ(FeatureCode(*setting), u"%%BeginFeature: *VXScale 75\r\n  0.75 dup scale\r\n%%EndFeature\r\n");
  const auto copy = setting->Clone();
  // A clone that fell back to the plain range class would write 75 as the factor.
  EXPECT_NE(dynamic_cast<const CKeyScaleRange*>(copy.get()), nullptr);
  const auto without_invocation = Make(u"*VXScale", 25, 400, 75);
  // Here a missing invocation means no code at all, in contrast to the EmptyOption block of a
  // plain range.
  EXPECT_EQ(FeatureCode(*without_invocation), u"");
}

TEST_F(RangeSettingTest, CopiesCodeReadsTheCurrentCopyCount) {
  const auto setting = Make(u"*VX_NUMCOPIES", 1, 999, 1);
  ASSERT_NE(dynamic_cast<const CKeyCopiesRange*>(setting.get()), nullptr);
  char16_t buffer[100];
  // The size is reported before the copy count is looked up. It can therefore be 81 even though
  // the filling call writes nothing, and only the second result shows whether there is code.
  EXPECT_EQ(setting->GetFeatureCodeW(&context_, nullptr, 0), 81u);
  EXPECT_EQ(setting->GetFeatureCodeW(&context_, buffer, 100), 0u);  // no "*num copies" yet

  const auto copies = Make(u"*num copies", 1, 999, 3);
  // The count comes from the "*num copies" setting in the value cache, not from this setting,
  // whose own value is 1. That is why the output says 3.
  values_.Set(copies.get(), false);
  // The check uses the announced 81 units, so 80 is refused although the finished text with its
  // NUL takes only 56.
  EXPECT_EQ(setting->GetFeatureCodeW(&context_, buffer, 80), 0u);
  const std::u16string expected = u"%%BeginNonPPDFeature: NumCopies 3\r\n%%EndNonPPDFeature\r\n";
  EXPECT_EQ(setting->GetFeatureCodeW(&context_, buffer, 100), expected.size() + 1);
  EXPECT_EQ(std::u16string(buffer), expected);
  char narrow[100];
  EXPECT_EQ(setting->GetFeatureCodeA(&context_, narrow, 100), expected.size() + 1);
  EXPECT_STREQ(narrow, "%%BeginNonPPDFeature: NumCopies 3\r\n%%EndNonPPDFeature\r\n");
}

TEST_F(RangeSettingTest, BinaryValueIsTheDouble) {
  const auto setting = Make(u"*VXMargin", 0, 100, 10);
  uint8_t bytes[8];
  EXPECT_EQ(setting->GetValue(&soup_, nullptr, 0), 8u);
  EXPECT_EQ(setting->GetValue(&soup_, bytes, 8), 8u);
  double value = 0;
  std::memcpy(&value, bytes, 8);
  EXPECT_EQ(value, 10);
  const double big = 5000;  // SetValue does not clamp
  // The buffer is an array of bytes, so the double is copied in and out with memcpy and never read
  // through a cast pointer.
  std::memcpy(bytes, &big, 8);
  EXPECT_EQ(setting->SetValue(&soup_, bytes, 7), 0u);
  EXPECT_EQ(setting->SetValue(&soup_, bytes, 8), 8u);
  // The value stays at 5000 although the maximum is 100. Code that reads the state after SetValue
  // cannot assume it lies within the bounds; only SetText enforces them.
  EXPECT_EQ(Range(setting).GetState().current, 5000);
}

}  // namespace
