// The factory's rows for the text-valued settings.
#include <gtest/gtest.h>

#include <typeinfo>

#include "keysettings/key_cust_print_sz.h"
#include "keysettings/key_password_str.h"
#include "keysettings/key_setting_factory.h"
#include "keysettings/key_tintguard_bidi.h"
#include "keysettings/key_watermark_str.h"
#include "note_test_context.h"

namespace {

using bidi::test::NoteTestContext;

// Feeds hand-built records to CreateKeySetting and checks what comes back. Strings go into the
// context's soup, and a record refers to them by slot. For a job note the key decides the class; a
// text key on a range record yields no setting.
TEST(CreateKeySetting, JobNotesGetTheClassOfTheirKey) {
  const struct {
    const char16_t* key;
    const std::type_info& type;
  } cases[] = {
      {u"*VXUserName", typeid(CKeyNoteSetting)},       {u"*CustomPrintSize", typeid(CKeyCustPrintSz)},
      {u"*~VXSimulation", typeid(CKeyTintguardBiDi)},  {u"*~VXRGBOverride", typeid(CKeyTintguardBiDi)},
      {u"*~VXColorRendDict", typeid(CKeyTintguardBiDi)}, {u"*~VXOutProfile", typeid(CKeyTintguardBiDi)},
      {u"*VX_WatermarkStr", typeid(CKeyWatermarkStr)}, {u"*VXUserAuthPwd", typeid(CKeyPasswordStr)},
      {u"*VXUserAuthName", typeid(CKeyPasswordStr)},
  };
  for (const auto& c : cases) {
    NoteTestContext t;
    // The bytes stay in a named variable because the record is only a view over them.
    const bidi::test::Bytes bytes =
        bidi::test::NoteRecord(t.Slot(c.key), t.Slot(u"(<x>)"), -1, t.Slot(u"Default"), 12);
    const PPDParser::EntryRecord record = bidi::test::View(bytes);
    const std::unique_ptr<CKeyBaseSetting> setting = CreateKeySetting(&t.soup, &record);
    ASSERT_NE(setting, nullptr);
    // typeid compares the exact class, where a dynamic_cast would also accept a derived one.
    EXPECT_EQ(typeid(*setting), c.type);
    // The reference form throws when the setting is not a note, so no null check is needed.
    const auto& note = dynamic_cast<const CKeyNoteSetting&>(*setting);
    EXPECT_EQ(note.GetKeySlot(), t.Slot(c.key));
    EXPECT_EQ(note.GetState().feature_template, t.Slot(u"(<x>)"));
    EXPECT_EQ(note.GetState().default_text, t.Slot(u"Default"));
    if (c.type == typeid(CKeyPasswordStr)) {
      // The record says 12, but a password setting holds 48 and keeps its seven-letter default as
      // 32 units of encrypted text.
      EXPECT_EQ(note.GetState().max_length, 48);
      EXPECT_EQ(note.GetNoteText().size(), 32u);  // "Default" encrypted
    } else {
      EXPECT_EQ(note.GetState().max_length, 12);
      EXPECT_EQ(note.GetNoteText(), u"Default");
    }
  }
}

TEST(CreateKeySetting, TextKeysOfAnotherTypeGetNothing) {
  NoteTestContext t;
  for (const char16_t* key : {u"*VX_WatermarkStr", u"*VXUserAuthPwd", u"*~VXOutProfile"}) {
    // Type 1 with a text key: the key alone is not enough to get a setting.
    const bidi::test::Bytes bytes = bidi::test::RangeRecord(1, t.Slot(key), -1, 0, 1, 0);
    const PPDParser::EntryRecord record = bidi::test::View(bytes);
    EXPECT_EQ(CreateKeySetting(&t.soup, &record), nullptr);
  }
}

}  // namespace
