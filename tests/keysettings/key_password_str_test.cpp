// Password settings: cipher text inside, plain text only in GetText, and the
// cut that keeps a value of the declared length whole.
#include "keysettings/key_password_str.h"

#include <gtest/gtest.h>

#include "note_test_context.h"

namespace {

using bidi::test::NoteTestContext;

// The value part of GetText ("key NUL value NUL NUL").
std::u16string PlainValue(const CKeySetting& setting, CBaseSoup& soup) {
  // Measures first and then requires the filling call to report the same size, since this form
  // gives an exact length and not an estimate.
  const uint32_t size = setting.GetText(&soup, nullptr, 0);
  // The marker keeps a setting without any text form apart from one whose value is empty.
  if (size == 0) return u"<none>";
  std::u16string text(size, u'#');
  EXPECT_EQ(setting.GetText(&soup, text.data(), size), size);
  // The value lies between the first NUL and the two closing ones. For "*VXUserAuthPwd" with "abc"
  // the size is 20, the value starts at 15, and 20 - 2 - 15 leaves three units.
  const size_t value_at = text.find(u'\0') + 1;
  EXPECT_EQ(text.substr(text.size() - 2), std::u16string(2, u'\0'));
  return text.substr(value_at, text.size() - 2 - value_at);
}

bool IsUpperHex(const std::u16string& text) {
  // An empty text passes as well, so tests that need cipher text must also check its size or read
  // the value back.
  return text.find_first_not_of(u"0123456789ABCDEF") == std::u16string::npos;
}

TEST(CKeyPasswordStr, KeepsOnlyCipherTextAndGivesThePlainTextBack) {
  NoteTestContext t;
  const CKeyPasswordStr password(t.Slot(u"*VXUserAuthPwd"), u"abc", NoteState{-1, -1, -1, 8});
  // The declared length of 8 becomes 32 for storage, four hex digits for each declared unit. Every
  // limit inherited from the note then applies to the cipher text and not to what the user typed.
  EXPECT_EQ(password.GetState().max_length, 32);
  EXPECT_EQ(password.GetNoteText().size(), 16u);
  EXPECT_TRUE(IsUpperHex(password.GetNoteText()));
  EXPECT_EQ(PlainValue(password, t.soup), u"abc");
  // The plain text form includes the key name, which cannot be resolved without a soup.
  EXPECT_EQ(password.GetText(nullptr, nullptr, 0), 0u);
}

TEST(CKeyPasswordStr, NonAsciiValuesRoundTrip) {
  NoteTestContext t;
  CKeyPasswordStr password(t.Slot(u"*VXUserAuthName"), u"", NoteState{-1, -1, -1, 16});
  // An empty value is stored as empty, not as the cipher text of an empty string.
  EXPECT_EQ(password.GetNoteText(), u"");
  for (const char16_t* value : {u"J\u00F6rg M\u00FCller", u"\u7528\u6237\u540D", u"\U0001F511 key"}) {
    ASSERT_EQ(password.SetText(&t.soup, nullptr, nullptr, value), 1);
    EXPECT_TRUE(IsUpperHex(password.GetNoteText()));
    EXPECT_EQ(PlainValue(password, t.soup), value);
  }
}

TEST(CKeyPasswordStr, DeclaredLengthSurvivesTheCutAndLongerValuesLoseTheirEnd) {
  NoteTestContext t;
  CKeyPasswordStr password(t.Slot(u"*VXUserAuthPwd"), u"", NoteState{-1, -1, -1, 8});
  ASSERT_EQ(password.SetText(&t.soup, nullptr, nullptr, u"12345678"), 1);
  // The stored text is cut at 33 digits, one more than the maximum of 32. The 32 digits within the
  // maximum are enough to recover all eight characters, and the odd digit left over does not
  // disturb the reading.
  EXPECT_EQ(password.GetNoteText().size(), 33u);
  EXPECT_EQ(PlainValue(password, t.soup), u"12345678");
  // A ninth character does not make the call fail. The cut removes its part of the cipher text,
  // and the first eight characters still decode because the remaining digits are unaffected.
  ASSERT_EQ(password.SetText(&t.soup, nullptr, nullptr, u"123456789"), 1);
  EXPECT_EQ(password.GetNoteText().size(), 33u);
  EXPECT_EQ(PlainValue(password, t.soup), u"12345678");
}

TEST(CKeyPasswordStr, EmptyValueClearsAndNoSoupChangesNothing) {
  NoteTestContext t;
  CKeyPasswordStr password(t.Slot(u"*VXUserAuthPwd"), u"secret", NoteState{-1, -1, -1, 8});
  const std::u16string cipher = password.GetNoteText();
  EXPECT_EQ(password.SetText(nullptr, nullptr, nullptr, u"other"), 0);
  // The soup is required even for clearing, so an empty value without one is refused like any
  // other and the cipher text stays.
  EXPECT_EQ(password.SetText(nullptr, nullptr, nullptr, u""), 0);
  EXPECT_EQ(password.GetNoteText(), cipher);
  ASSERT_EQ(password.SetText(&t.soup, nullptr, nullptr, u""), 1);
  EXPECT_EQ(password.GetNoteText(), u"");
  char16_t buffer[32];
  ASSERT_EQ(password.GetText(&t.soup, buffer, 32), 17u);
  EXPECT_EQ(std::u16string(buffer, 17), std::u16string(u"*VXUserAuthPwd\0\0\0", 17));
  // A null text is accepted here and acts like an empty one, whereas a plain note refuses it.
  ASSERT_EQ(password.SetText(&t.soup, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(password.GetNoteText(), u"");
}

TEST(CKeyPasswordStr, EqualValuesCompareEqualAndClonesKeepTheCipherText) {
  NoteTestContext t;
  CKeyPasswordStr first(t.Slot(u"*VXUserAuthPwd"), u"", NoteState{-1, -1, -1, 8});
  CKeyPasswordStr second(t.Slot(u"*VXUserAuthPwd"), u"", NoteState{-1, -1, -1, 8});
  ASSERT_EQ(first.SetText(&t.soup, nullptr, nullptr, u"pin"), 1);
  ASSERT_EQ(second.SetText(&t.soup, nullptr, nullptr, u"pin"), 1);
  // Comparison works on the stored cipher text, so equal passwords must encrypt to equal digits. A
  // random element in the encryption would make this fail.
  EXPECT_TRUE(first.Equals(&second));
  const std::unique_ptr<CKeySetting> clone = first.Clone();
  EXPECT_TRUE(first.Equals(clone.get()));
  // The clone must take the digits over unchanged. Passing them through the encrypting path again
  // would store cipher text of cipher text.
  EXPECT_EQ(dynamic_cast<CKeyPasswordStr&>(*clone).GetNoteText(), first.GetNoteText());
  ASSERT_EQ(second.SetText(&t.soup, nullptr, nullptr, u"pim"), 1);
  EXPECT_TRUE(first.Differs(&second));
}

TEST(CKeyPasswordStr, BinaryValueCarriesTheCipherText) {
  NoteTestContext t;
  const CKeyPasswordStr source(t.Slot(u"*VXUserAuthPwd"), u"pw", NoteState{-1, -1, -1, 8});
  uint8_t field[64];
  // The field is sized by the stored maximum, 32 units of two bytes, and not by the declared
  // length of 8.
  ASSERT_EQ(source.GetValue(nullptr, field, sizeof field), 64u);
  CKeyPasswordStr copy(t.Slot(u"*VXUserAuthPwd"), u"", NoteState{-1, -1, -1, 8});
  // SetValue expects cipher text and stores it without encrypting, unlike SetText. Reading "pw"
  // back afterwards proves that it was not encrypted twice.
  ASSERT_EQ(copy.SetValue(nullptr, field, sizeof field), 64u);
  EXPECT_EQ(copy.GetNoteText(), source.GetNoteText());
  EXPECT_EQ(PlainValue(copy, t.soup), u"pw");
}

TEST(CKeyPasswordStr, HasNoJobCodeWhateverItsAttributes) {
  NoteTestContext t;
  // For a plain note Member alone would produce a header line. Both templates are set as well, so
  // all the usual sources of job code are present, and the password must still give none.
  t.SetAttributes(u"*VXUserAuthPwd", u"Member");
  const CKeyPasswordStr password(t.Slot(u"*VXUserAuthPwd"), u"pw",
                                 NoteState{-1, t.Slot(u"(<*VXUserAuthPwd>)"), t.Slot(u"<*VXUserAuthPwd>"), 8});
  EXPECT_EQ(password.GetHeaderCodeW(&t.context, nullptr, 0), 0u);
  EXPECT_EQ(password.GetHeaderCodeA(&t.context, nullptr, 0), 0u);
  EXPECT_EQ(password.GetFeatureCodeW(&t.context, nullptr, 0), 0u);
  EXPECT_EQ(password.GetFeatureCodeA(&t.context, nullptr, 0), 0u);
  // The raw template stays readable, since it holds only the placeholder and not the value.
  EXPECT_EQ(std::u16string(password.GetInvocation(&t.context)), u"(<*VXUserAuthPwd>)");
}

}  // namespace
