// Option settings: options from a record, invocation and feature code.
#include "keysettings/key_opt_setting.h"

#include <gtest/gtest.h>

#include "store/kv_cache.h"
#include "store/str_soup.h"
#include "test_records.h"

namespace {

using bidi::test::Bytes;
using bidi::test::OptionKeyRecord;
using bidi::test::View;

// Shares one soup, one option forest and a context pointing at both, so whatever a test interns or
// adds is visible to the calls it makes afterwards. The context uses code page 1252 and has no
// value cache.
class OptSettingTest : public ::testing::Test {
 protected:
  SoupSlotID Slot(const char16_t* text) { return soup_.Intern(text); }

  CStrSoupTmplt<LessSensitive> soup_;
  OptionForest forest_;
  CKeyContext context_{&forest_, &soup_, 1252, nullptr};
};

TEST_F(OptSettingTest, OptionListKeepsTheFirstOfRepeatedOptionsAndFillsMissingIds) {
  const SoupSlotID key = Slot(u"*InputSlot");
  const SoupSlotID a = Slot(u"A"), b = Slot(u"B"), a_text = Slot(u"Tray A"), a_code = Slot(u"codeA");
  const SoupSlotID b_code = Slot(u"codeB"), other = Slot(u"PickOne");
  // Each row holds the option, its translation, its value and its attribute list. The third row
  // repeats the first option with another code and the fourth is all -1; neither may add an entry,
  // so four rows give two options.
  const Bytes bytes = OptionKeyRecord(static_cast<int16_t>(key), static_cast<int16_t>(a),
                                      {{int16_t(a), int16_t(a_text), int16_t(a_code), int16_t(a_code)},
                                       {int16_t(b), -1, int16_t(b_code), -1},
                                       {int16_t(a), -1, int16_t(b_code), int16_t(b_code)},
                                       {-1, -1, -1, -1}},
                                      {int16_t(other), -1});
  const PPDParser::EntryRecord record = View(bytes);
  const auto setting = CKeyOptSetting::Create(&soup_, &record);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->GetKeySlot(), key);
  EXPECT_EQ(setting->GetValueSlot(), a);

  std::vector<COptData> options;
  ASSERT_TRUE(setting->GetOptionList(&record, options));
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].GetSlot(), a);
  EXPECT_EQ(options[0].GetTranslationSlot(), a_text);
  // The repeated row carried b_code, so finding a_code shows that a later duplicate does not
  // overwrite the first.
  EXPECT_EQ(options[0].GetValueSlot(), a_code);
  EXPECT_EQ(options[1].GetSlot(), b);
  EXPECT_EQ(options[1].GetTranslationSlot(), b);      // no translation: the keyword
  EXPECT_EQ(options[1].GetAttributeListSlot(), b_code);  // no fourth id: the value
  EXPECT_EQ(options[1].GetSetting()->GetKeySlot(), key);
  // Reading the record again (the next load) finds the same options.
  std::vector<COptData> again;
  // The same setting reads the record twice. If it remembered the options it had already seen, all
  // of them would count as repeats and the second list would come out empty.
  ASSERT_TRUE(setting->GetOptionList(&record, again));
  EXPECT_EQ(again.size(), 2u);

  std::vector<int32_t> slots;
  // Unlike the option rows, this list is passed on as it stands, including its -1 entry, so
  // callers have to expect invalid slots in it.
  ASSERT_TRUE(setting->GetOptionSlots(&record, slots));
  EXPECT_EQ(slots, (std::vector<int32_t>{other, -1}));
}

TEST_F(OptSettingTest, AddedDefaultOptionHasNoInvocation) {
  const SoupSlotID key = Slot(u"*Duplex"), none = Slot(u"None"), code = Slot(u"dup0"), simplex = Slot(u"Simplex");
  // The default, Simplex, has a row with no translation, value or attributes. Its translation
  // falls back to the keyword, but a missing value stays -1 because there is no code to put in its
  // place.
  const Bytes bytes = OptionKeyRecord(int16_t(key), int16_t(simplex),
                                      {{int16_t(none), -1, int16_t(code), int16_t(code)},
                                       {int16_t(simplex), -1, -1, -1}},
                                      {});
  const PPDParser::EntryRecord record = View(bytes);
  const auto setting = CKeyOptSetting::Create(&soup_, &record);
  std::vector<COptData> options;
  ASSERT_TRUE(setting->GetOptionList(&record, options));
  // GetInvocation looks the chosen option up in the context's forest, so the options have to be
  // added before it is called.
  forest_.AddOptions(key, options);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[1].GetTranslationSlot(), simplex);
  EXPECT_EQ(options[1].GetValueSlot(), -1);
  EXPECT_EQ(setting->GetInvocation(&context_), nullptr);

  // A setting built directly with the other option finds "dup0" in the same forest. The null
  // result above therefore comes from the option having no value, not from a failed lookup.
  CKeyOptSetting chosen(key, none);
  EXPECT_EQ(std::u16string(chosen.GetInvocation(&context_)), u"dup0");
}

TEST_F(OptSettingTest, FeatureCodeIsTheOptionTextAndNeedsRoomForTheNul) {
  // The code has four characters, the last of them outside ASCII, so the wide size is 5 with the
  // NUL and the narrow size depends on the code page.
  const SoupSlotID key = Slot(u"*Duplex"), none = Slot(u"None"), code = Slot(u"caf\u00e9");
  const CKeyOptSetting setting(key, none);
  forest_.AddOption(key, COptData(&setting, none, code, -1));
  char16_t wide[8] = {u'#'};
  EXPECT_EQ(setting.GetFeatureCodeW(&context_, nullptr, 0), 5u);
  // Four units would hold the characters but not the NUL. The call returns 0 and leaves the buffer
  // untouched, so a full-size answer must be asked for first with a null buffer.
  EXPECT_EQ(setting.GetFeatureCodeW(&context_, wide, 4), 0u);
  EXPECT_EQ(wide[0], u'#');
  EXPECT_EQ(setting.GetFeatureCodeW(&context_, wide, 5), 5u);
  EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
  char narrow[8];
  EXPECT_EQ(setting.GetFeatureCodeA(&context_, narrow, sizeof narrow), 5u);
  EXPECT_STREQ(narrow, "caf\xe9");
  // Code page 65001 is UTF-8, where the last letter takes two bytes. The size grows from 5 to 6,
  // so a size measured under one code page must not be reused under another.
  context_.code_page = 65001;
  EXPECT_EQ(setting.GetFeatureCodeA(&context_, narrow, sizeof narrow), 6u);
  EXPECT_STREQ(narrow, "caf\xc3\xa9");
  EXPECT_EQ(setting.GetFeatureCodeA(nullptr, narrow, sizeof narrow), 0u);
  // An option adds nothing to the header or to single pages, even when its feature code exists.
  EXPECT_EQ(setting.GetHeaderCodeW(&context_, wide, 8), 0u);
  EXPECT_EQ(setting.GetPageCodeW(&context_, wide, 8, 1), 0u);
}

TEST_F(OptSettingTest, OtherRecordTypesAreRefused) {
  const Bytes bytes = bidi::test::StringSoupRecord(0, 4);
  const PPDParser::EntryRecord record = View(bytes);
  EXPECT_EQ(CKeyOptSetting::Create(&soup_, &record), nullptr);
  EXPECT_EQ(CKeyOptSetting::Create(&soup_, nullptr), nullptr);
  const CKeyOptSetting setting(0, -1);
  std::vector<COptData> options;
  std::vector<int32_t> slots;
  // The list readers check the record type themselves. They report a foreign or null record by
  // returning false and do not rely on the creator having refused it.
  EXPECT_FALSE(setting.GetOptionList(&record, options));
  EXPECT_FALSE(setting.GetOptionSlots(&record, slots));
  EXPECT_FALSE(setting.GetOptionList(nullptr, options));
}

TEST_F(OptSettingTest, NarrowTextSwitchesToUtf8OnAByteOrderMark) {
  const CKeyOptSetting setting(0, -1);
  EXPECT_EQ(setting.NarrowText(nullptr), nullptr);
  EXPECT_STREQ(setting.NarrowText(u"\u00e9").get(), "\xe9");
  // The mark is found even behind another character, and it changes the encoding of the whole
  // text. It is kept as the bytes EF BB BF, and the letter after it becomes C3 A9 where it was E9
  // before.
  EXPECT_STREQ(setting.NarrowText(u"a\ufeff\u00e9").get(), "a\xef\xbb\xbf\xc3\xa9");
}

}  // namespace
