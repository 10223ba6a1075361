// DES cipher text of job-code values, keyed by real OEM plug-ins, and the
// encrypted feature code of a note with the "Encrypt" attribute.
#include "keysettings/encrypt_for_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "note_test_context.h"
#include "oem/oem_interface_lock.h"
#include "oem/oem_manager.h"

namespace {

// Checks the cipher text of EncryptForOutput, first called directly and then through a note's
// feature code. PluginPath names a plug-in built for the test, OEMManager loads it, and its
// interface supplies the key; "full" has a usable key and "short" does not. EncryptA and EncryptW
// make the two calls each use needs, one for the size and one for the text. The note tests load
// the plug-in for the whole process, so each case runs in a child process.
std::u16string PluginPath(const char* name) {
  const std::string path = std::string(BIDI_DES_KEY_PLUGIN_DIR) + "/des_key_plugin_" + name + ".so";
  // Widens byte by byte, which is right for an ASCII path only.
  return std::u16string(path.begin(), path.end());
}

// The two marker texts tell a refusal at the size call from one at the encrypting call. The size
// includes the terminator, the returned length does not.
std::string EncryptA(const COEMInterface* oem, const char* value) {
  const uint32_t size = EncryptForOutput(oem, value, nullptr, 0);
  if (size == 0) return "<size 0>";
  std::string out(size, '#');
  const uint32_t length = EncryptForOutput(oem, value, out.data(), size);
  if (length == 0) return "<none>";
  EXPECT_EQ(length + 1, size);
  EXPECT_EQ(out[length], '\0');
  return out.substr(0, length);
}

// Has no markers: a refusal at either call comes back as an empty string.
std::u16string EncryptW(const COEMInterface* oem, const char16_t* value) {
  const uint32_t size = EncryptForOutput(oem, value, nullptr, 0);
  std::u16string out(size, u'#');
  const uint32_t length = EncryptForOutput(oem, value, out.data(), size);
  return out.substr(0, length);
}

TEST(EncryptForOutput, PadsAndEncryptsUnderThePluginKey) {
  const OEMManager manager(PluginPath("full").c_str());
  const COEMInterface* oem = manager.GetInterface();
  ASSERT_NE(oem, nullptr);
  EXPECT_EQ(EncryptA(oem, ""), "086F9A1D74C94D4E");
  // Eight bytes fill a block, so a whole block of padding follows. Its cipher text equals that of
  // the empty value, so a block's result does not depend on the one before. Seven bytes leave room
  // for the padding and stay at 16 digits.
  EXPECT_EQ(EncryptA(oem, "12345678"), "BD0B1A49070AC376086F9A1D74C94D4E");
  EXPECT_EQ(EncryptA(oem, "1234567").size(), 16u);
  EXPECT_EQ(EncryptW(oem, u"12345678"), u"BD0B1A49070AC376086F9A1D74C94D4E");
  // The wide form encrypts the ANSI bytes: "é" is the single byte E9.
  const std::string narrow = EncryptA(oem, "\xE9");
  EXPECT_EQ(EncryptW(oem, u"\u00E9"), std::u16string(narrow.begin(), narrow.end()));
}

TEST(EncryptForOutput, SizesAndRefusals) {
  const OEMManager manager(PluginPath("full").c_str());
  const COEMInterface* oem = manager.GetInterface();
  char buffer[40] = {'#'};
  // Two blocks of 16 hex digits and the terminator make 33; a capacity of 32 is refused with the
  // buffer untouched.
  EXPECT_EQ(EncryptForOutput(oem, "12345678", nullptr, 0), 33u);
  EXPECT_EQ(EncryptForOutput(oem, "12345678", buffer, 32), 0u);
  EXPECT_EQ(buffer[0], '#');
  // The cast picks the narrow overload, which a bare nullptr would leave ambiguous.
  EXPECT_EQ(EncryptForOutput(oem, static_cast<const char*>(nullptr), buffer, 40), 0u);
  EXPECT_EQ(EncryptForOutput(nullptr, "1", buffer, 40), 0u);
  EXPECT_EQ(EncryptForOutput(nullptr, u"1", nullptr, 0), 0u);
}

TEST(EncryptForOutput, KeyShorterThanEightBytesIsNoKey) {
  const OEMManager manager(PluginPath("short").c_str());
  ASSERT_NE(manager.GetInterface(), nullptr);
  // The size call still answers, since the result is not "<size 0>"; the missing key shows only
  // when encrypting.
  EXPECT_EQ(EncryptA(manager.GetInterface(), "12345678"), "<none>");
}

class EncryptedNoteDeathTest : public testing::Test {
 protected:
  // In this style the child runs the test program afresh, so it does not inherit a plug-in loaded
  // by an earlier test.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Loads \p plugin as the process-wide OEM plug-in and prints the narrow
// feature code of an encrypted note with \p text; exits 0 when it is
// \p expected.
[[noreturn]] void CheckEncryptedNote(const char* plugin, const char16_t* text, const std::string& expected) {
  { const OEMInterfaceLock first(PluginPath(plugin).c_str()); }
  bidi::test::NoteTestContext t;
  t.SetAttributes(u"*VXPin", u"Encrypt|Member");
  const CKeyNoteSetting note = t.Note(u"*VXPin", u"(<*VXPin>) pin", nullptr, text);
  const std::string code = t.FeatureA(note);
  // The tests accept any stderr text, so this serves only to show the actual code when a case
  // fails.
  std::fprintf(stderr, "[%s]", code.c_str());
  std::exit(code == expected ? 0 : 1);
}

TEST_F(EncryptedNoteDeathTest, NoteWithEncryptAttributeCarriesTheCipherText) {
  // The cipher text replaces the value in both places, the comment line and the <*VXPin>
  // placeholder, so the plain digits appear nowhere.
  EXPECT_EXIT(CheckEncryptedNote("full", u"12345678",
                                 "%%BeginFeature: *VXPin BD0B1A49070AC376086F9A1D74C94D4E\r\n"
                                 "  (BD0B1A49070AC376086F9A1D74C94D4E) pin\r\n%%EndFeature\r\n"),
              testing::ExitedWithCode(0), "");
  EXPECT_EXIT(CheckEncryptedNote("full", u"",
                                 "%%BeginFeature: *VXPin 086F9A1D74C94D4E\r\n"
                                 "  (086F9A1D74C94D4E) pin\r\n%%EndFeature\r\n"),
              testing::ExitedWithCode(0), "");
}

TEST_F(EncryptedNoteDeathTest, ShortKeyGivesNoCode) {
  // Without a usable key the whole block is dropped; the plain value is not written in its place.
  EXPECT_EXIT(CheckEncryptedNote("short", u"12345678", ""), testing::ExitedWithCode(0), "");
}

}  // namespace
