// The four converters: copy counts, code-page round trips, UTF-8 switching
// by byte-order mark, and replacement of bad units.
#include "foundation/str_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives StrUtil<To, From> through Convert, Result and TakeResult and checks the returned count as
// well as the units left in the object. Length zero means a terminated string whose terminator is
// copied and counted, while a positive length counts just the units asked for. Either way one more
// terminator follows the result, so "ab" gives a count of 3 and four readable units. The copying
// pairs come first, then the code-page pairs, where a byte-order mark can override the page the
// object was built with.
TEST(StrUtilCopyTest, LengthZeroCopiesTheTerminatorToo) {
  StrUtil<char16_t, char16_t> wide;
  ASSERT_EQ(wide.Convert(u"ab"), 3);
  EXPECT_EQ(std::u16string(wide.Result(), 4), std::u16string(u"ab\0\0", 4));

  StrUtil<char, char> narrow;
  ASSERT_EQ(narrow.Convert("ab"), 3);
  EXPECT_EQ(std::string(narrow.Result(), 4), std::string("ab\0\0", 4));
}

TEST(StrUtilCopyTest, ExplicitLengthReadsExactlyThatManyUnits) {
  const char16_t source[] = {u'a', u'\0', u'b'};  // not terminated after 'b'
  StrUtil<char16_t, char16_t> wide;
  ASSERT_EQ(wide.Convert(source, 3), 3);
  EXPECT_EQ(std::u16string(wide.Result(), 4), std::u16string(u"a\0b\0", 4));
  ASSERT_EQ(wide.Convert(u"abc", 2), 2);
  EXPECT_EQ(std::u16string(wide.Result()), u"ab");
}

// Refused input, null or a negative length, returns 0 and leaves the held buffer alone. A caller
// must therefore go by the count, since Result() may still show older text. TakeResult hands the
// buffer over and leaves the object empty.
TEST(StrUtilCopyTest, FailuresKeepThePreviousResult) {
  StrUtil<char, char> narrow;
  EXPECT_EQ(narrow.Convert(nullptr), 0);
  EXPECT_EQ(narrow.Result(), nullptr);
  ASSERT_EQ(narrow.Convert("kept"), 5);
  EXPECT_EQ(narrow.Convert("x", -1), 0);
  EXPECT_STREQ(narrow.Result(), "kept");
  std::unique_ptr<char[]> taken = narrow.TakeResult();
  EXPECT_STREQ(taken.get(), "kept");
  EXPECT_EQ(narrow.Result(), nullptr);
}

// Converts text to narrow and back, checking the counts (which include the
// terminator of a whole-string conversion) and the bytes in between.
void ExpectRoundTrip(std::uint32_t code_page, const char16_t* text, const char* bytes) {
  SCOPED_TRACE(code_page);
  StrUtil<char, char16_t> to_narrow(code_page);
  // A fatal assertion leaves only this helper, so the calling test goes on to its next code page.
  // Counts are in units of the target: for 950 the four bytes of 中文 give 5, and the way back gives
  // 3.
  ASSERT_EQ(to_narrow.Convert(text), static_cast<int>(std::char_traits<char>::length(bytes)) + 1);
  EXPECT_STREQ(to_narrow.Result(), bytes);
  StrUtil<char16_t, char> to_wide(code_page);
  ASSERT_EQ(to_wide.Convert(to_narrow.Result()),
            static_cast<int>(std::char_traits<char16_t>::length(text)) + 1);
  EXPECT_EQ(std::u16string(to_wide.Result()), text);
}

TEST(StrUtilCodePageTest, JapaneseAndChineseRoundTrip) {
  ExpectRoundTrip(932, u"日本語テキスト", "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67");
  ExpectRoundTrip(936, u"中文文本", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE");
  ExpectRoundTrip(950, u"中文", "\xA4\xA4\xA4\xE5");
  // The literal is split after DF because the e would otherwise be read as one more hex digit of
  // the escape.
  ExpectRoundTrip(1252, u"Grüße €", "Gr\xFC\xDF" "e \x80");
}

TEST(StrUtilCodePageTest, Utf8MarkSwitchesNarrowToWide) {
  const char marked[] = "\xEF\xBB\xBF" "A";
  StrUtil<char16_t, char> with_flag(CP_THREAD_ACP);
  // The three mark bytes become one U+FEFF that stays in the output: mark, A and terminator make
  // 3. Read as 1252 below, they are three characters of their own and the count is 5.
  ASSERT_EQ(with_flag.Convert(marked, 0, true), 3);
  EXPECT_EQ(std::u16string(with_flag.Result(), 3), std::u16string(u"\xFEFF" u"A\0", 3));

  // Without the flag the bytes are read in the object's code page.
  StrUtil<char16_t, char> without_flag(1252);
  ASSERT_EQ(without_flag.Convert(marked, 0, false), 5);
  EXPECT_EQ(std::u16string(without_flag.Result()), u"ï»¿A");

  // Only a mark at the very start counts, and only within the given length.
  StrUtil<char16_t, char> later(1252);
  ASSERT_EQ(later.Convert("x\xEF\xBB\xBF", 0, true), 5);
  EXPECT_EQ(std::u16string(later.Result()), u"xï»¿");
  ASSERT_EQ(later.Convert(marked, 2, true), 2);
  EXPECT_EQ(std::u16string(later.Result()), u"ï»");

  // A Japanese UTF-8 text with a mark, read by a converter set to CP932.
  StrUtil<char16_t, char> japanese(932);
  ASSERT_EQ(japanese.Convert("\xEF\xBB\xBF\xE6\x97\xA5", 0, true), 3);
  EXPECT_EQ(std::u16string(japanese.Result()), u"\xFEFF日");
}

TEST(StrUtilCodePageTest, MarkAnywhereSwitchesWideToNarrow) {
  StrUtil<char, char16_t> narrow(932);
  // In UTF-8 é takes two bytes and U+FEFF three, which with the terminator makes 6.
  ASSERT_EQ(narrow.Convert(u"é\xFEFF", 0, true), 6);
  EXPECT_STREQ(narrow.Result(), "\xC3\xA9\xEF\xBB\xBF");
  ASSERT_EQ(narrow.Convert(u"é\xFEFF", 0, false), 3) << "CP932 holds neither character";
  EXPECT_STREQ(narrow.Result(), "??");

  StrUtil<char, char16_t> western(1252);
  ASSERT_EQ(western.Convert(u"é\xFEFF" u"x", 1, true), 1) << "the mark lies past the length";
  EXPECT_EQ(std::string(western.Result()), "\xE9");
}

TEST(StrUtilCodePageTest, BadUnitsAreReplacedNotFatal) {
  struct BadCase {
    std::uint32_t code_page;
    std::string bytes;
    std::u16string expected;
  };
  // C3 opens a two-byte sequence that "(" cannot continue, so C3 alone is replaced and "(" is
  // kept; FF and FE are replaced one by one. The 936 row holds nothing bad: it shows that a NUL
  // within the given length is converted like any other unit.
  const BadCase cases[] = {
      {65001, "a\xC3(b", u"a\xFFFD(b"},
      {65001, "\xFF\xFE", u"\xFFFD\xFFFD"},
      {932, "\x93\xFA\x82", u"日\xFFFD"},  // truncated double-byte character at the end
      {936, std::string("A\0B", 3), std::u16string(u"A\0B", 3)},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.code_page);
    StrUtil<char16_t, char> wide(c.code_page);
    // The size is passed so that the NUL in the 936 row does not end the input; the count then
    // includes no terminator.
    const int count = wide.Convert(c.bytes.data(), static_cast<int>(c.bytes.size()));
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::u16string(wide.Result(), c.expected.size()), c.expected);
    EXPECT_EQ(wide.Result()[count], u'\0') << "always terminated";
  }

  StrUtil<char, char16_t> narrow(1251);
  // Я is the single byte DF in 1251; with two question marks, z and the terminator that makes 5.
  ASSERT_EQ(narrow.Convert(u"Я日\xD800z"), 5) << "unmappable and unpaired become ?";
  EXPECT_STREQ(narrow.Result(), "\xDF??z");
}

TEST(StrUtilCodePageTest, UnknownCodePageFails) {
  // An unsupported page shows only at Convert, which returns 0 and leaves Result() null; the
  // constructor reports nothing.
  StrUtil<char16_t, char> wide(437);
  EXPECT_EQ(wide.Convert("abc"), 0);
  EXPECT_EQ(wide.Result(), nullptr);
  StrUtil<char, char16_t> narrow(437);
  EXPECT_EQ(narrow.Convert(u"abc"), 0);
  EXPECT_EQ(narrow.Convert(nullptr), 0);
}

}  // namespace
