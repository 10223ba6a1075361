// Colour-management texts: the byte-order mark as "EFBBBF", byte-per-unit
// narrowing, and feature code under the key name without "~".
#include "keysettings/key_tintguard_bidi.h"

#include <gtest/gtest.h>

#include "note_test_context.h"

namespace {

using bidi::test::NoteTestContext;

CKeyTintguardBiDi Tintguard(NoteTestContext& t, const char16_t* key, const char16_t* templ, int32_t max_length = 64) {
  // The setting starts with empty text. A null template is stored as slot -1, meaning none, and
  // int16_t{-1} keeps both branches of the conditional the same 16-bit type.
  return CKeyTintguardBiDi(t.Slot(key), u"", NoteState{-1, templ != nullptr ? t.Slot(templ) : int16_t{-1}, -1,
                                                       max_length});
}

TEST(CKeyTintguardBiDi, SetTextSpellsOutALeadingUtf8Mark) {
  NoteTestContext t;
  CKeyTintguardBiDi setting = Tintguard(t, u"*~VXOutProfile", nullptr, 8);
  const struct {
    const char16_t* value;
    // The mark is recognised only when all three units EF BB BF stand at the very start. Two of
    // them, or all three after an "x", are stored unchanged. Spelling it out takes six units, so
    // with a maximum of 8 the first case keeps "EFBBBF" plus three units of "Profile".
    const char16_t* stored;
  } cases[] = {
      {u"\u00EF\u00BB\u00BFProfile", u"EFBBBFPro"},  // marked, then cut to 9 units
      {u"\u00EF\u00BBProfile", u"\u00EF\u00BBProfile"},
      {u"Plain", u"Plain"},
      {u"x\u00EF\u00BB\u00BF", u"x\u00EF\u00BB\u00BF"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(setting.SetText(&t.soup, nullptr, nullptr, c.value), 1);
    EXPECT_EQ(setting.GetNoteText(), c.stored);
  }
  // A missing soup and a missing value are each refused with 0.
  EXPECT_EQ(setting.SetText(nullptr, nullptr, nullptr, u"\u00EF\u00BB\u00BFx"), 0);
  EXPECT_EQ(setting.SetText(&t.soup, nullptr, nullptr, nullptr), 0);
}

TEST(CKeyTintguardBiDi, NarrowTextKeepsTheLowByteOfEachUnit) {
  NoteTestContext t;
  const CKeyTintguardBiDi setting = Tintguard(t, u"*~VXSimulation", nullptr);
  // Each unit loses its high byte, with no code page or UTF-8 conversion: U+0141 becomes 0x41, the
  // letter A. Text that already holds one UTF-8 byte per unit, such as C3 A9, comes through as
  // those same bytes.
  const std::unique_ptr<char[]> narrow = setting.NarrowText(u"\u00C3\u00A9-\u0141");
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow.get(), "\xC3\xA9-\x41");
  EXPECT_EQ(setting.NarrowText(nullptr), nullptr);
}

TEST(CKeyTintguardBiDi, FeatureCodeDropsTheTildeAndTheMark) {
  NoteTestContext t;
  // The key has a tilde but the template's placeholder does not, because the code is produced
  // under the name without it.
  CKeyTintguardBiDi setting = Tintguard(t, u"*~VXSimulation", u"(<*VXSimulation>) sim");
  ASSERT_EQ(setting.SetText(&t.soup, nullptr, nullptr, u"\u00EF\u00BB\u00BFProfile"), 1);
  // The stored text keeps the spelled-out mark while the code below shows only "Profile", so the
  // mark is removed when code is generated and not when text is set.
  ASSERT_EQ(setting.GetNoteText(), u"EFBBBFProfile");
  const std::string expected = "%%BeginFeature: *VXSimulation Profile\r\n  (Profile) sim\r\n%%EndFeature\r\n";
  EXPECT_EQ(t.FeatureA(setting), expected);
  EXPECT_EQ(t.FeatureW(setting), std::u16string(expected.begin(), expected.end()));

  // The mark may also arrive as the single unit U+FEFF, and it is absent from the code in that
  // form too.
  ASSERT_EQ(setting.SetText(&t.soup, nullptr, nullptr, u"\uFEFFOther"), 1);
  EXPECT_EQ(t.FeatureA(setting), "%%BeginFeature: *VXSimulation Other\r\n  (Other) sim\r\n%%EndFeature\r\n");
}

TEST(CKeyTintguardBiDi, FeatureCodeFollowsTheNotesAttributeRowsOnItsOwnKey) {
  NoteTestContext t;
  // The attributes sit on the key with its tilde, the setting's own key, and not on the name used
  // in the output. Template and text are both present, so "Member" alone suppresses the code.
  t.SetAttributes(u"*~VXRGBOverride", u"Member");
  CKeyTintguardBiDi setting = Tintguard(t, u"*~VXRGBOverride", u"<*VXRGBOverride>");
  ASSERT_EQ(setting.SetText(&t.soup, nullptr, nullptr, u"On"), 1);
  EXPECT_EQ(t.FeatureA(setting), "");
}

TEST(CKeyTintguardBiDi, FeatureCodeNeedsForestTextAndTemplate) {
  NoteTestContext t;
  CKeyTintguardBiDi untemplated = Tintguard(t, u"*~VXOutProfile", nullptr);
  ASSERT_EQ(untemplated.SetText(&t.soup, nullptr, nullptr, u"P"), 1);
  EXPECT_EQ(t.FeatureA(untemplated), "");
  CKeyTintguardBiDi empty = Tintguard(t, u"*~VXOutProfile", u"<*VXOutProfile>");
  EXPECT_EQ(t.FeatureA(empty), "");
  // This is the same setting that gave nothing one line earlier, so the missing text was the only
  // reason for the empty result. Clearing the forest then takes the code away again.
  ASSERT_EQ(empty.SetText(&t.soup, nullptr, nullptr, u"P"), 1);
  EXPECT_NE(t.FeatureA(empty), "");
  t.context.forest = nullptr;
  EXPECT_EQ(empty.GetFeatureCodeA(&t.context, nullptr, 0), 0u);
}

}  // namespace
