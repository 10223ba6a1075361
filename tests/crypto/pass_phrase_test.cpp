// The pass phrase setting: its form, its default and reading it once.
#include "crypto/pass_phrase.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "crypto/crypto.h"

namespace {

TEST(PassPhrase, ChecksForm) {
  // Null stands for a setting that is absent and gives the default phrase; an empty string is a
  // setting and is refused below.
  EXPECT_EQ(ParsePassPhrase(nullptr), u"5B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82E");
  const char* good[] = {"00000000-0000-0000-0000-000000000000",
                        "abcdef01-ABCD-ef01-2345-6789abcdefAB"};
  // 36 is 32 digits plus 4 dashes. The digits keep their case, which matters because the key is
  // derived from the characters and not from the number they spell.
  for (const char* setting : good) {
    EXPECT_EQ(ParsePassPhrase(setting), std::u16string(setting, setting + 36));
  }
  // The entries with braces, a misplaced dash, a wrong digit or blanks all have the right length
  // of 36, so they reach the checks of the single positions.
  const char* bad[] = {
      "",
      "5B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82",    // too short
      "5B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82E0",  // too long
      "{B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82}",   // braces
      "5B0A7F42D-1E9-4a3c-B7E5-60D4A9F1C82E",   // dash out of place
      "5B0A7F42-D1E9-4a3g-B7E5-60D4A9F1C82E",   // not hexadecimal
      "5B0A7F42 D1E9 4a3c B7E5 60D4A9F1C82E",
  };
  for (const char* setting : bad) {
    EXPECT_FALSE(ParsePassPhrase(setting)) << '"' << setting << '"';
  }
}

// Each case runs in a fresh process so the once-only read sees its setting.
TEST(PassPhraseDeathTest, ReadsEnvironmentOnce) {
  // This style runs the test program anew for each child, so no phrase read earlier in the parent
  // is already kept there. The environment changes also stay in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable is set after the first read, and the second call must still return the same
  // pointer.
  EXPECT_EXIT(
      {
        ::unsetenv(kPassPhraseSetting);
        const char16_t* first = ConfiguredPassPhrase();
        ::setenv(kPassPhraseSetting, "00000000-0000-0000-0000-000000000000", 1);
        std::exit(first && std::u16string(first) == *ParsePassPhrase(nullptr) &&
                          ConfiguredPassPhrase() == first
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ::setenv(kPassPhraseSetting, "11111111-2222-3333-4444-555555555555", 1);
        std::exit(std::u16string(ConfiguredPassPhrase()) == u"11111111-2222-3333-4444-555555555555"
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
  // A setting that is present but malformed gives null, not the default, and a cipher built from
  // that null has no key.
  for (const char* broken : {"", "not-a-guid"}) {
    EXPECT_EXIT(
        {
          ::setenv(kPassPhraseSetting, broken, 1);
          const Crypto crypto(ConfiguredPassPhrase(), kCalgRc4, kPasswordKeyBits);
          std::exit(ConfiguredPassPhrase() == nullptr && !crypto.HasKey() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << '"' << broken << '"';
  }
}

}  // namespace
