// printf formatting, narrow and wide: conversions and the result rules of
// FormatNew and FormatInto.
#include "foundation/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// Checks the printf-style formatters by expanding templates and comparing text and return value.
// FormatNew hands back a fresh buffer or null, while FormatInto fills the caller's buffer and
// returns a count whose meaning differs between the narrow and the wide form. Conversions that
// both forms share go through EXPECT_BOTH, which expands one template twice and widens the
// expected text with this helper, so that text must be plain ASCII. Templates the compiler would
// reject go through UncheckedSize instead.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Forwards deliberately wrong templates past the compiler's format checks.
int UncheckedSize(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // A null buffer of size 0 only asks for the size. A good template would give at least 1 for the
  // terminator, so 0 here means the template was refused.
  const int result = FormatIntoV(static_cast<char*>(nullptr), 0, format, args);
  va_end(args);
  return result;
}

// The same template expanded narrow and wide must give the same text.
#define EXPECT_BOTH(expected, format, ...)                                                  \
  do {                                                                                     \
    std::unique_ptr<char[]> narrow = FormatNew(format, __VA_ARGS__);                       \
    std::unique_ptr<char16_t[]> wide = FormatNew(u"" format, __VA_ARGS__);                 \
    ASSERT_TRUE(narrow && wide) << format;                                                 \
    EXPECT_EQ(std::string(narrow.get()), expected) << format;                              \
    EXPECT_EQ(std::u16string(wide.get()), Widen(expected)) << format;                      \
  } while (0)

TEST(FormatTest, NumericConversionsFollowPrintf) {
  EXPECT_BOTH("-42|42|+7| 7", "%d|%i|%+d|% d", -42, 42, 7, 7);
  // 8 is 10 in octal, and the width 03 pads it to 010.
  EXPECT_BOTH("010|ff|FF|0xff", "%03o|%x|%X|%#x", 8, 255u, 255u, 255u);
  // The star takes its precision from the argument list: 0 comes before 2.0, which therefore
  // prints as 2 with no decimal point.
  EXPECT_BOTH("3.140000|  3.14|1.00|2", "%f|%6.2f|%1.2f|%.*f", 3.14, 3.14159, 1.0, 0, 2.0);
  EXPECT_BOTH("1.5e+03|0.25|1.5", "%.1e|%g|%Lg", 1500.0, 0.25, 1.5L);
  // The length modifiers cut the int that was passed: 251 as a signed char is 251 - 256 = -5, and
  // 65535 as a short is -1, while 200 still fits an unsigned char.
  EXPECT_BOTH("-5|65535|200|-1", "%hhd|%hu|%hhu|%hd", 251, 65535, 200, 65535);
  // The expected text for SIZE_MAX holds only where size_t has 64 bits.
  EXPECT_BOTH("9223372036854775807|18446744073709551615|-3", "%lld|%zu|%ld",
              LLONG_MAX, SIZE_MAX, -3L);
  EXPECT_BOTH("00042|42   |   42", "%05d|%-5d|%*d", 42, 42, 5, 42);
  // A negative width given through the star means left-justified: -5 pads 42 with three spaces on
  // the right.
  EXPECT_BOTH("42   |", "%*d|", -5, 42);
  EXPECT_BOTH("100%", "%d%%", 100);
}

TEST(FormatTest, StringsAndCharactersTakeTheTemplatesWidth) {
  // A precision cuts a string where a width only pads it: %.2s keeps "ab" of "abcdef".
  std::unique_ptr<char[]> narrow =
      FormatNew("[%s][%5s][%-4s][%.2s][%c]", "ab", "ab", "ab", "abcdef", 'x');
  ASSERT_TRUE(narrow);
  EXPECT_STREQ(narrow.get(), "[ab][   ab][ab  ][ab][x]");

  // Wide arguments pass through unit by unit, surrogate pairs and all.
  const char16_t* text = u"日本\U0001F600";
  // In a wide template plain %s and %c take char16_t arguments. The width counts units, so ü in
  // %6s gets five spaces, and a null string prints as (null). The cast gives the null its pointer
  // type in the variable arguments.
  std::unique_ptr<char16_t[]> wide = FormatNew(u"<%s|%c|%6s|%s>", text, u'語', u"ü",
                                               static_cast<const char16_t*>(nullptr));
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::u16string(wide.get()), u"<日本\U0001F600|語|     ü|(null)>");
}

TEST(FormatTest, PaperWorkOfFeatureBlocks) {
  // Each %% yields one percent sign, so four are needed for the two that open a PostScript
  // comment.
  std::unique_ptr<char16_t[]> block =
      FormatNew(u"%%%%BeginFeature: %s %s\r\n  %s\r\n%%%%EndFeature\r\n", u"*Duplex", u"None",
                u"code");
  ASSERT_TRUE(block);
  EXPECT_EQ(std::u16string(block.get()),
            u"%%BeginFeature: *Duplex None\r\n  code\r\n%%EndFeature\r\n");
}

TEST(FormatNewTest, EmptyResultAndNullFormat) {
  EXPECT_EQ(FormatNew("%s", ""), nullptr) << "the narrow form never returns an empty text";
  std::unique_ptr<char16_t[]> wide = FormatNew(u"%s", u"");
  ASSERT_TRUE(wide) << "the wide form returns an empty text";
  EXPECT_EQ(wide[0], u'\0');
  EXPECT_EQ(FormatNew(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(FormatNew(static_cast<const char16_t*>(nullptr)), nullptr);
}

TEST(FormatNewTest, LongResults) {
  // The result is 300 + 1 + 5000 = 5301 characters long, so the buffer has to follow the expanded
  // text and not the template.
  std::unique_ptr<char[]> narrow = FormatNew("%300d|%s", 7, std::string(5000, 'a').c_str());
  ASSERT_TRUE(narrow);
  EXPECT_EQ(std::string(narrow.get()), std::string(299, ' ') + "7|" + std::string(5000, 'a'));
}

TEST(FormatNewTest, UnsupportedConversionsFail) {
  int count = 0;
  // "abc%" and "%5" end before a conversion letter, and the width in the last entry does not fit
  // an int. The length prefixes in %ls and %hs are refused too, though plain %s is supported.
  const char* bad[] = {"%n", "%p", "%q", "abc%", "%ls", "%hs", "%5", "%99999999999d"};
  for (const char* format : bad) {
    SCOPED_TRACE(format);
    EXPECT_EQ(UncheckedSize(format, &count), 0);
  }
  EXPECT_EQ(FormatNew(u"%n", &count), nullptr);
  EXPECT_EQ(FormatNew(u"%p", &count), nullptr);
  EXPECT_EQ(FormatNew(u"%5", 1), nullptr);
  // Still 0 after all calls: %n was refused without storing through the pointer it was given.
  EXPECT_EQ(count, 0);
}

TEST(FormatIntoTest, NarrowCountsTheTerminator) {
  char buffer[8];
  // "12-34" has 5 characters, and the terminator makes 6. The narrow form returns this same number
  // whether it is asked for the size or writes the text.
  EXPECT_EQ(FormatInto(nullptr, 0, "%d-%d", 12, 34), 6) << "size asked: text and terminator";
  EXPECT_EQ(FormatInto(buffer, 8, "%d-%d", 12, 34), 6);
  EXPECT_STREQ(buffer, "12-34");
  EXPECT_EQ(FormatInto(buffer, 6, "%d-%d", 12, 34), 6) << "exact fit";
  EXPECT_EQ(FormatInto(buffer, 5, "%d-%d", 12, 34), 0) << "one short";
  EXPECT_STREQ(buffer, "12-3") << "a cut text is still terminated";
  // An empty text counts 1 for its terminator, which keeps it apart from the 0 of a failure.
  EXPECT_EQ(FormatInto(buffer, 8, "%s", ""), 1);
  EXPECT_EQ(FormatInto(buffer, 0, "x"), 0);
  EXPECT_EQ(FormatInto(buffer, 8, static_cast<const char*>(nullptr)), 0);
}

TEST(FormatIntoTest, WideLeavesTheTerminatorOut) {
  char16_t buffer[8];
  // Only the size query counts the terminator here: it answers 6, the capacity to provide, while
  // the writing calls below return 5.
  EXPECT_EQ(FormatInto(static_cast<char16_t*>(nullptr), 0, u"%d-%d", 12, 34), 6);
  EXPECT_EQ(FormatInto(buffer, 8, u"%d-%d", 12, 34), 5);
  EXPECT_EQ(std::u16string(buffer), u"12-34");
  EXPECT_EQ(FormatInto(buffer, 6, u"%d-%d", 12, 34), 5);
  EXPECT_EQ(FormatInto(buffer, 5, u"%d-%d", 12, 34), 0);
  EXPECT_EQ(std::u16string(buffer), u"12-3");
  // With the terminator left out, an empty text returns 0, the same value as the refused %n below.
  EXPECT_EQ(FormatInto(buffer, 8, u"%s", u""), 0);
  EXPECT_EQ(FormatInto(buffer, 8, u"%n", nullptr), 0);
}

}  // namespace
