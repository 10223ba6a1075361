// Note settings: creation from a record, the value forms, comparisons, and
// the header and feature code each attribute row gives.
#include "keysettings/key_note_setting.h"

#include <gtest/gtest.h>

#include "keysettings/key_cust_print_sz.h"
#include "note_test_context.h"

namespace {

using bidi::test::NoteTestContext;

TEST(CKeyNoteSetting, CreatedFromRecordKeepsTheDefaultAndCutsSetTextToMaximumPlusOne) {
  NoteTestContext t;
  // The record gives the key, the invocation template, no header template, the default text and a
  // maximum length of 32.
  const bidi::test::Bytes bytes = bidi::test::NoteRecord(
      t.Slot(u"*VXUserName"), t.Slot(u"(<*VXUserName>)"), -1, t.Slot(u"A default longer than thirty-two units"), 32);
  const PPDParser::EntryRecord record = bidi::test::View(bytes);
  const std::unique_ptr<CKeyBaseSetting> setting = CKeyNoteSetting::Create(&t.soup, &record);
  auto* note = dynamic_cast<CKeyNoteSetting*>(setting.get());
  ASSERT_NE(note, nullptr);
  // The default has 38 units and is kept whole; the cut belongs to SetText, not to creation.
  EXPECT_EQ(note->GetNoteText(), u"A default longer than thirty-two units");
  // GetInvocation hands out the raw template, with the placeholder still in it. Filling in the
  // value is left to the feature code.
  EXPECT_EQ(std::u16string(note->GetInvocation(&t.context)), u"(<*VXUserName>)");

  const std::u16string forty(40, u'x');
  ASSERT_EQ(note->SetText(&t.soup, nullptr, nullptr, forty.c_str()), 1);
  EXPECT_EQ(note->GetNoteText(), forty.substr(0, 33));
  uint8_t field[70];
  std::fill(std::begin(field), std::end(field), 0xAA);
  // Without a soup the value is a fixed field of 32 two-byte units. The stored text has 33 units,
  // so the last one is dropped and the field is completely full with no NUL. A reader must
  // therefore stop at the field's end, and the byte after it stays 0xAA.
  ASSERT_EQ(note->GetValue(nullptr, field, sizeof field), 64u);
  // Units are stored low byte first, so the test puts them together by hand and does not depend on
  // the byte order of the host.
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(field[2 * i] | field[2 * i + 1] << 8, u'x') << i;
  EXPECT_EQ(field[64], 0xAA);

  // Both a missing soup and a null text are refused with 0, and the previous text stays as it was.
  EXPECT_EQ(note->SetText(nullptr, nullptr, nullptr, u"y"), 0);
  EXPECT_EQ(note->SetText(&t.soup, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(note->GetNoteText(), forty.substr(0, 33));
}

TEST(CKeyNoteSetting, CreatorRefusesOtherTypesAndReadsAMissingDefaultAsEmpty) {
  NoteTestContext t;
  const bidi::test::Bytes range = bidi::test::RangeRecord(1, t.Slot(u"*VXNote"), -1, 0, 1, 0);
  const PPDParser::EntryRecord range_record = bidi::test::View(range);
  EXPECT_EQ(CKeyNoteSetting::Create(&t.soup, &range_record), nullptr);
  EXPECT_EQ(CKeyNoteSetting::Create(&t.soup, nullptr), nullptr);
  // Slot 999 was never interned in this test. A default that cannot be resolved gives an empty
  // text and does not make creation fail.
  const bidi::test::Bytes note = bidi::test::NoteRecord(t.Slot(u"*VXNote"), -1, -1, 999, 8);
  const PPDParser::EntryRecord note_record = bidi::test::View(note);
  const auto setting = CKeyNoteSetting::Create(&t.soup, &note_record);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(dynamic_cast<CKeyNoteSetting&>(*setting).GetNoteText(), u"");
}

TEST(CKeyNoteSetting, NonAsciiTextsRoundTripThroughBothBinaryForms) {
  NoteTestContext t;
  // The text mixes Latin, Greek and Chinese characters with one surrogate pair. It is 11 UTF-16
  // units long, so it fits the 16-unit field uncut.
  const std::u16string text = u"Zo\u00EB \u03A9 \u6F22\u5B57 \U0001F600";
  CKeyNoteSetting source = t.Note(u"*VXNote", nullptr, nullptr, text.c_str(), 16);
  uint8_t slot[4];
  // With a soup the binary value is just a four-byte slot, whatever the maximum length. Without
  // one it is the text itself, here 16 x 2 = 32 bytes.
  ASSERT_EQ(source.GetValue(&t.soup, nullptr, 0), 4u);
  ASSERT_EQ(source.GetValue(&t.soup, slot, sizeof slot), 4u);
  CKeyNoteSetting by_slot = t.Note(u"*VXNote", nullptr, nullptr, u"");
  ASSERT_EQ(by_slot.SetValue(&t.soup, slot, sizeof slot), 4u);
  EXPECT_EQ(by_slot.GetNoteText(), text);
  // Reading by slot must also remember that slot, so that the setting and the soup go on naming
  // the same entry.
  EXPECT_EQ(by_slot.GetTextSlot(), t.soup.Find(text.c_str()));

  uint8_t field[32];
  ASSERT_EQ(source.GetValue(nullptr, field, sizeof field), 32u);
  // The earlier text "old" shows that the field replaces the content completely.
  CKeyNoteSetting by_field = t.Note(u"*VXNote", nullptr, nullptr, u"old", 16);
  ASSERT_EQ(by_field.SetValue(nullptr, field, sizeof field), 32u);
  EXPECT_EQ(by_field.GetNoteText(), text);
}

TEST(CKeyNoteSetting, SetValueWithoutSoupStaysInsideTheBuffer) {
  NoteTestContext t;
  CKeyNoteSetting note = t.Note(u"*VXNote", nullptr, nullptr, u"old", 2);
  // Four units without a NUL, read by a note with maximum 2 and so a 4-byte field. Four bytes give
  // "ab". Eight bytes give "abc", since one unit beyond the maximum is accepted, yet the reported
  // size is still the 4 bytes of the field.
  const uint8_t unterminated[] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
  EXPECT_EQ(note.SetValue(nullptr, unterminated, 3), 0u);  // smaller than the 4-byte field
  EXPECT_EQ(note.GetNoteText(), u"old");
  EXPECT_EQ(note.SetValue(nullptr, unterminated, 4), 4u);  // never past the buffer
  EXPECT_EQ(note.GetNoteText(), u"ab");
  EXPECT_EQ(note.SetValue(nullptr, unterminated, 8), 4u);  // at most maximum + 1 units
  EXPECT_EQ(note.GetNoteText(), u"abc");
  EXPECT_EQ(note.SetValue(nullptr, nullptr, 8), 0u);
  EXPECT_EQ(note.GetNoteText(), u"abc");
}

TEST(CKeyNoteSetting, NegativeMaximumLengthCountsAsZero) {
  NoteTestContext t;
  // With the maximum taken as 0, the binary field has no bytes, while SetText still keeps its one
  // extra unit. That is why "value" becomes "v" and not an empty text.
  CKeyNoteSetting note = t.Note(u"*VXNote", nullptr, nullptr, u"text", -5);
  EXPECT_EQ(note.GetValue(nullptr, nullptr, 0), 0u);
  ASSERT_EQ(note.SetText(&t.soup, nullptr, nullptr, u"value"), 1);
  EXPECT_EQ(note.GetNoteText(), u"v");
}

TEST(CKeyNoteSetting, TextFormIsKeyValueAndTwoNuls) {
  NoteTestContext t;
  const CKeyNoteSetting empty = t.Note(u"*VXUserName", nullptr, nullptr, u"");
  char16_t buffer[32];
  // "*VXUserName" takes 11 units, its NUL one, the empty value none, and two NULs close the list:
  // 14 in all.
  ASSERT_EQ(empty.GetText(&t.soup, buffer, 32), 14u);
  EXPECT_EQ(std::u16string(buffer, 14), std::u16string(u"*VXUserName\0\0\0", 14));
  const CKeyNoteSetting named = t.Note(u"*VXUserName", nullptr, nullptr, u"J\u00F6rg");
  buffer[0] = u'#';
  // The four-unit name makes 11 + 1 + 4 + 2 = 18 units. With room for 17 the call reports the size
  // needed and leaves the buffer alone, so callers must compare the result with their buffer size
  // before using the text.
  EXPECT_EQ(named.GetText(&t.soup, buffer, 17), 18u);
  EXPECT_EQ(buffer[0], u'#');
  ASSERT_EQ(named.GetText(&t.soup, buffer, 18), 18u);
  EXPECT_EQ(std::u16string(buffer, 18), std::u16string(u"*VXUserName\0J\u00F6rg\0\0", 18));
  // The key is stored as a slot, so its name cannot be written without a soup, nor when the slot
  // is -1.
  EXPECT_EQ(named.GetText(nullptr, buffer, 32), 0u);
  const CKeyNoteSetting keyless(-1, u"text", NoteState{});
  EXPECT_EQ(keyless.GetText(&t.soup, buffer, 32), 0u);
}

TEST(CKeyNoteSetting, ComparesClassKeyAndText) {
  NoteTestContext t;
  const CKeyNoteSetting note = t.Note(u"*VXNote", nullptr, nullptr, u"Sales");
  // This note has an invocation and the first has none. They still compare equal, so the template
  // is not part of the identity.
  const CKeyNoteSetting same = t.Note(u"*VXNote", u"(<*VXNote>)", nullptr, u"Sales");
  const CKeyNoteSetting other_text = t.Note(u"*VXNote", nullptr, nullptr, u"sales");
  // Key, text and state all match here, which leaves the class as the only difference.
  const CKeyCustPrintSz other_class(note.GetKeySlot(), u"Sales", note.GetState());
  EXPECT_TRUE(note.Equals(&same));
  EXPECT_TRUE(note.Equals(note.Clone().get()));
  EXPECT_TRUE(note.Differs(&other_text));
  EXPECT_TRUE(note.Differs(static_cast<const CKeySetting*>(&other_class)));
  EXPECT_FALSE(note.CompareWith(nullptr));
}

// One row of the header table: the attributes set on the key, the note's text and the line
// expected from it. The same expectation serves the wide and the narrow call.
struct HeaderCase {
  const char16_t* attributes;  // null: none
  const char16_t* text;
  const char16_t* expected;  // "" for no header code
};

TEST(CKeyNoteSetting, HeaderCodeFollowsTheFirstAttributeRow) {
  // Member, Resume and TimeToPrint each replace the note's own template with a fixed prefix and
  // the unescaped text. SecPrint gives a fixed line without the text, but only when there is a
  // text, and it wins over TimeToPrint even when listed after it. Encrypt and a key without
  // attributes fall through to the "%%For: " template, which is written even for an empty text.
  const HeaderCase cases[] = {
      {u"Member", u"Sales", u"%%DeptPassword: Sales"},
      {u"Member", u"", u"%%DeptPassword: "},
      {u"Resume", u"x(y)", u"%%PersPassword: x(y)"},
      {u"TimeToPrint", u"22:00", u"%%KORPrintTime: 22:00"},
      {u"SecPrint", u"", u""},
      {u"SecPrint", u"1234", u"%% @@DEV=SECUREPRINT"},
      {u"TimeToPrint|SecPrint", u"1234", u"%% @@DEV=SECUREPRINT"},
      {u"Encrypt", u"a(b)", u"%%For: a(b)"},
      {nullptr, u"", u"%%For: "},
  };
  for (const HeaderCase& c : cases) {
    // A fresh context for each row keeps attributes from leaking into the next one.
    NoteTestContext t;
    if (c.attributes != nullptr) t.SetAttributes(u"*VXUserName", c.attributes);
    const CKeyNoteSetting note = t.Note(u"*VXUserName", nullptr, u"%%For: <*VXUserName>", c.text);
    EXPECT_EQ(t.HeaderW(note), c.expected) << bidi::test::Label(c.attributes);
    // The expected lines are plain ASCII, so copying them unit by unit gives the narrow form.
    const std::u16string wide = c.expected;
    EXPECT_EQ(t.HeaderA(note), std::string(wide.begin(), wide.end())) << bidi::test::Label(c.attributes);
  }
}

TEST(CKeyNoteSetting, HeaderCodeNeedsKeyAndTemplate) {
  NoteTestContext t;
  // An invocation does not stand in for the missing header template; the two serve different
  // outputs.
  const CKeyNoteSetting untemplated = t.Note(u"*VXUserName", u"(<*VXUserName>)", nullptr, u"x");
  EXPECT_EQ(t.HeaderW(untemplated), u"");
  // This note has a template, but its key slot names nothing in the soup, so there is no
  // placeholder name to fill in.
  const CKeyNoteSetting keyless(999, u"x", NoteState{-1, -1, t.Slot(u"<*X>"), 8});
  EXPECT_EQ(t.HeaderW(keyless), u"");
  const CKeyNoteSetting note = t.Note(u"*VXUserName", nullptr, u"<*VXUserName>", u"x");
  // Every code path resolves slots through the context's soup. A context without one, or no
  // context, gives a size of 0, and the invocation is null.
  const CKeyContext no_soup{&t.forest, nullptr, 1252, nullptr};
  EXPECT_EQ(note.GetHeaderCodeW(&no_soup, nullptr, 0), 0u);
  EXPECT_EQ(note.GetHeaderCodeA(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(note.GetFeatureCodeW(&no_soup, nullptr, 0), 0u);
  EXPECT_EQ(note.GetFeatureCodeA(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(note.GetInvocation(&no_soup), nullptr);
}

// One row of the feature table. Attributes can sit on the key itself or on its "*DAVFlags" option,
// and the two places are set separately because both can suppress the code.
struct FeatureCase {
  const char16_t* attributes;       // on the key; null: none
  const char16_t* flag_attributes;  // on its "*DAVFlags" option; null: none
  const char16_t* templ;            // null: none
  const char16_t* text;
  const char16_t* expected;  // "" for no feature code
};

TEST(CKeyNoteSetting, FeatureCodeEscapesTheTextIntoTheTemplate) {
  // The text appears as it is in the BeginFeature line but escaped in the body: "a(b)" becomes
  // "a\050b\051", so its parentheses cannot end the PostScript string around it. A null or empty
  // template gives the EmptyOption body even for an empty text, whereas a real template with an
  // empty text gives nothing. Member, Resume and TimeToPrint suppress the block, and so does
  // NoSetupTxt in either place. In the SecPrint row with "Other" as flag, the block is still
  // written.
  const FeatureCase cases[] = {
      {nullptr, nullptr, u"(<*VXUserName>)", u"a(b)",
       u"%%BeginFeature: *VXUserName a(b)\r\n  (a\\050b\\051)\r\n%%EndFeature\r\n"},
      {nullptr, nullptr, nullptr, u"Sales", u"%%BeginFeature: *VXUserName Sales\r\n  %%EmptyOption\r\n%%EndFeature\r\n"},
      {nullptr, nullptr, u"", u"", u"%%BeginFeature: *VXUserName \r\n  %%EmptyOption\r\n%%EndFeature\r\n"},
      {nullptr, nullptr, u"(<*VXUserName>)", u"", u""},
      {u"Resume", nullptr, u"(<*VXUserName>)", u"x", u""},
      {u"Member|SecPrint", nullptr, u"(<*VXUserName>)", u"x", u""},
      {u"TimeToPrint", nullptr, nullptr, u"x", u""},
      {nullptr, u"NoSetupTxt", u"(<*VXUserName>)", u"x", u""},
      {u"NoSetupTxt", nullptr, u"(<*VXUserName>)", u"x", u""},
      {u"SecPrint", u"Other", u"(<*VXUserName>)", u"x",
       u"%%BeginFeature: *VXUserName x\r\n  (x)\r\n%%EndFeature\r\n"},
      // Without an OEM plug-in there is no key to encrypt with.
      {u"Encrypt", nullptr, u"(<*VXUserName>)", u"x", u""},
  };
  for (const FeatureCase& c : cases) {
    NoteTestContext t;
    if (c.attributes != nullptr) t.SetAttributes(u"*VXUserName", c.attributes);
    if (c.flag_attributes != nullptr) t.SetFlagAttributes(u"*VXUserName", c.flag_attributes);
    const CKeyNoteSetting note = t.Note(u"*VXUserName", c.templ, nullptr, c.text);
    EXPECT_EQ(t.FeatureW(note), c.expected) << bidi::test::Label(c.attributes) << " " << bidi::test::Label(c.text);
    const std::u16string wide = c.expected;
    EXPECT_EQ(t.FeatureA(note), std::string(wide.begin(), wide.end())) << bidi::test::Label(c.attributes) << " " << bidi::test::Label(c.text);
  }
}

// One row of the code page table. The expected header is given in bytes, since the choice of
// encoding shows only in the narrow output.
struct CodePageCase {
  const char16_t* version;  // "*VXUTF8_Version" option; null: none
  const char16_t* utf8;     // where "UTF8" is: "own", "flags" or null
  const char16_t* key;
  const char16_t* text;
  std::string expected_header;
};

TEST(CKeyNoteSetting, TextIsUtf8OnlyWhenThePpdAndTheKeyDeclareIt) {
  // In code page 1252 the letter is the single byte E9, in UTF-8 it is C3 A9. Declaring UTF8 on
  // the key or its flags takes effect only with a version of at least 3; "2" or no version is not
  // enough. " 10beta" counts as 10, so the version is compared as a number, with leading space and
  // trailing letters ignored. *VXFor needs no declaration, and a byte order mark in the text
  // switches to UTF-8 by itself and stays in the output.
  const CodePageCase cases[] = {
      {nullptr, u"flags", u"*VXNote", u"\u00E9", "N=\xE9"},
      {u"2", u"flags", u"*VXNote", u"\u00E9", "N=\xE9"},
      {u"3", nullptr, u"*VXNote", u"\u00E9", "N=\xE9"},
      {u"3", u"flags", u"*VXNote", u"\u00E9", "N=\xC3\xA9"},
      {u" 10beta", u"own", u"*VXNote", u"\u00E9", "N=\xC3\xA9"},
      {nullptr, nullptr, u"*VXFor", u"\u00E9", "N=\xC3\xA9"},
      {nullptr, nullptr, u"*VXNote", u"\uFEFF\u00E9", "N=\xEF\xBB\xBF\xC3\xA9"},
  };
  for (const CodePageCase& c : cases) {
    NoteTestContext t;
    if (c.version != nullptr) t.SetUtf8Version(c.version);
    // The strings are built to compare characters; comparing the two pointers would only compare
    // addresses.
    if (c.utf8 != nullptr && std::u16string(c.utf8) == u"own") t.SetAttributes(c.key, u"UTF8");
    if (c.utf8 != nullptr && std::u16string(c.utf8) == u"flags") t.SetFlagAttributes(c.key, u"UTF8");
    const std::u16string templ = u"N=<" + std::u16string(c.key) + u">";
    const CKeyNoteSetting note = t.Note(c.key, nullptr, templ.c_str(), c.text);
    EXPECT_EQ(t.HeaderA(note), c.expected_header) << bidi::test::Label(c.version) << " " << bidi::test::Label(c.key);
  }
}

TEST(CKeyNoteSetting, FeatureCodeUsesTheTextCodePageForTheValueOnly) {
  NoteTestContext t;
  t.SetUtf8Version(u"3");
  t.SetAttributes(u"*VXNote", u"UTF8");
  const CKeyNoteSetting note = t.Note(u"*VXNote", u"(<*VXNote>)", nullptr, u"\u00E9");
  // In the BeginFeature line the two UTF-8 bytes stand raw. In the body each byte is escaped as
  // three octal digits, C3 as \303 and A9 as \251, so encoding has to happen before escaping.
  EXPECT_EQ(t.FeatureA(note), "%%BeginFeature: *VXNote \xC3\xA9\r\n  (\\303\\251)\r\n%%EndFeature\r\n");
}

}  // namespace
