// Code page conversions: round trips, invalid bytes, unmappable characters.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/locale.h"

namespace platform {
namespace {

// Converts text between UTF-16 and narrow code pages in both directions and compares the results
// with fixed bytes. Bad input does not make a conversion fail here: it is replaced, and a
// ConversionReport tells how many replacements were made and where the first one was. Only an
// unsupported code page gives an error. Further cases cover length limits, the thread's default
// page, use from several threads and the default page of a language.
struct RoundTrip {
  std::uint32_t code_page;
  std::u16string text;
  std::string bytes;  // expected narrow form; empty = not checked
};

TEST(CodePage, RoundTripsEveryCodePage) {
  // A literal is split where a hex digit follows a \x escape, since the escape would otherwise
  // take that digit in: "\x80" "5" is two characters.
  const RoundTrip cases[] = {
      {1252, u"Caf\u00E9 \u20AC5", "Caf\xE9 \x80" "5"},
      {932, u"\u65E5\u672C\u8A9E \uFF76\uFF80\uFF76\uFF85", "\x93\xFA\x96\x7B\x8C\xEA \xB6\xC0\xB6\xC5"},
      {936, u"\u4E2D\u6587\u6587\u672C", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE"},
      {950, u"\u7E41\u9AD4\u4E2D\u6587", "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5"},
      {1250, u"Za\u017C\u00F3\u0142\u0107", "Za\xBF\xF3\xB3\xE6"},
      {1251, u"\u041F\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {1254, u"\u0130stanbul \u011F\u015F", "\xDDstanbul \xF0\xFE"},
      {65001, u"A\u00E9\u4E2D\U0001F600", "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.code_page);
    ConversionReport report;
    Result<std::string> narrow = WideToNarrow(c.code_page, c.text, &report);
    ASSERT_TRUE(narrow.ok());
    EXPECT_EQ(report.replaced, 0u);
    EXPECT_EQ(*narrow, c.bytes);
    Result<std::u16string> wide = NarrowToWide(c.code_page, *narrow, &report);
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(report.replaced, 0u);
    EXPECT_EQ(*wide, c.text);
  }
}

struct Invalid {
  std::uint32_t code_page;
  std::string bytes;
  std::u16string expected;
  std::size_t first_bad;
};

// In the UTF-8 rows each byte of a broken sequence gets its own U+FFFD: the cut-off E4 B8 gives
// two and the encoded surrogate ED A0 80 gives three.
TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  const Invalid cases[] = {
      {65001, "A\xFF" "B", u"A\uFFFD" "B", 1},
      {65001, "A\xE4\xB8", u"A\uFFFD\uFFFD", 1},         // truncated sequence at the end
      {65001, "\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz", 0},  // encoded surrogate
      {932, "ab\x81", u"ab\uFFFD", 2},                     // lone lead byte at the end
      {936, "\xD6\xD0\xD6", u"\u4E2D\uFFFD", 2},
      {950, "\xA4", u"\uFFFD", 0},
  };
  for (const Invalid& c : cases) {
    SCOPED_TRACE(c.code_page);
    ConversionReport report;
    Result<std::u16string> wide = NarrowToWide(c.code_page, c.bytes, &report);
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(*wide, c.expected);
    // The table holds no exact count, so the test asks only for some replacement.
    EXPECT_GT(report.replaced, 0u);
    // The position counts input bytes, not output characters. In the 936 row D6 D0 decodes to one
    // character, so the bad byte is at 2 although its U+FFFD is at index 1.
    EXPECT_EQ(report.first_bad, c.first_bad);
  }
}

// Bytes a single-byte code page leaves undefined stand for the C1 control of
// the same number, both ways; every high byte survives a round trip.
TEST(CodePage, SingleBytePagesRoundTripEveryHighByte) {
  EXPECT_EQ(*NarrowToWide(1252, "x\x81y\x8D\x8F\x90\x9D"), u"x\u0081y\u008D\u008F\u0090\u009D");
  EXPECT_EQ(*WideToNarrow(1252, u"x\u0081y\u008D\u008F\u0090\u009D"), "x\x81y\x8D\x8F\x90\x9D");
  std::string high;
  // The counter is an int because an 8-bit one could never go past 0xFF to end the loop.
  for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
  for (std::uint32_t code_page : {1250u, 1251u, 1252u, 1254u}) {
    SCOPED_TRACE(code_page);
    ConversionReport report;
    Result<std::u16string> wide = NarrowToWide(code_page, high, &report);
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(report.replaced, 0u);
    EXPECT_EQ(std::u16string_view(*wide).find(u'\uFFFD'), std::u16string_view::npos);
    Result<std::string> narrow = WideToNarrow(code_page, *wide, &report);
    ASSERT_TRUE(narrow.ok());
    EXPECT_EQ(report.replaced, 0u);
    // Equality over all 128 bytes also proves that no two of them share a character, as one of the
    // pair would come back changed.
    EXPECT_EQ(*narrow, high);
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  ConversionReport report;
  // One "?" per character: the surrogate pair of U+1F600 gives one.
  Result<std::string> narrow = WideToNarrow(1252, u"a\u65E5b\U0001F600c", &report);
  ASSERT_TRUE(narrow.ok());
  EXPECT_EQ(*narrow, "a?b?c");
  EXPECT_EQ(report.replaced, 2u);
  EXPECT_EQ(report.first_bad, 1u);

  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00};
  Result<std::string> utf8 = WideToNarrow(kUtf8CodePage, std::u16string_view(lone, 4), &report);
  ASSERT_TRUE(utf8.ok());
  // EF BF BD is U+FFFD in UTF-8. A page that can encode the replacement character uses it instead
  // of "?".
  EXPECT_EQ(*utf8, "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // The count is 2 again and not 4, so each call starts the report afresh.
  EXPECT_EQ(report.replaced, 2u);

  Result<std::string> cp932 = WideToNarrow(932, u"\u4E2D\u00E9", &report);  // 中 ok, é not
  ASSERT_TRUE(cp932.ok());
  EXPECT_EQ(*cp932, "\x92\x86?");
}

TEST(CodePage, ReadsOnlyTheGivenLength) {
  // The buffer ends on a lead byte: nothing past it may be read (ASan checks).
  auto exact = std::make_unique<char[]>(3);
  exact[0] = 'o';
  exact[1] = 'k';
  exact[2] = '\x93';
  Result<std::u16string> wide = NarrowToWide(932, std::string_view(exact.get(), 3));
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(*wide, u"ok\uFFFD");
  // Embedded NULs are text, and a prefix stops where it says.
  std::string_view with_nul("a\0b" "cd", 5);
  // "cd" still follows the three characters passed on, so the call must stop at the length given,
  // neither at the NUL nor at the end of the literal.
  EXPECT_EQ(*NarrowToWide(1252, with_nul.substr(0, 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(*WideToNarrow(1252, std::u16string_view(u"a\0b", 3)), std::string("a\0b", 3));
}

TEST(CodePage, LongTextAndEmptyText) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += u"\u65E5x";
  text += u'\u00E9';  // unmappable in 932, at the far end
  ConversionReport report;
  Result<std::string> narrow = WideToNarrow(932, text, &report);
  ASSERT_TRUE(narrow.ok());
  // In 932 each pair takes 2 + 1 bytes, so 3000 pairs give 9000, and the "?" for the last letter
  // makes 9001.
  EXPECT_EQ(narrow->size(), 3u * 3000 + 1);
  // Here the position counts UTF-16 units: 3000 pairs come before the bad one.
  EXPECT_EQ(report.first_bad, 6000u);
  Result<std::u16string> back = NarrowToWide(932, *narrow);
  ASSERT_TRUE(back.ok());
  // The last unit is left out because its letter was lost on the way to 932.
  EXPECT_EQ(back->substr(0, 6000), text.substr(0, 6000));
  EXPECT_EQ(back->back(), u'?');
  EXPECT_EQ(*NarrowToWide(65001, ""), u"");
  EXPECT_EQ(*WideToNarrow(65001, u""), "");
}

TEST(CodePage, UnknownCodePagesAreRefused) {
  // Zero is refused as well; it does not stand for a default page.
  for (std::uint32_t code_page : {0u, 1u, 437u, 1200u, 65000u}) {
    EXPECT_FALSE(IsSupportedCodePage(code_page));
    EXPECT_EQ(NarrowToWide(code_page, "a").error(), Error::kUnsupported);
    EXPECT_EQ(WideToNarrow(code_page, u"a").error(), Error::kUnsupported);
  }
}

TEST(CodePage, ThreadAnsiCodePageDefaultsTo1252) {
  // The test runs without BIDI_ANSI_CODEPAGE.
  EXPECT_EQ(ThreadAnsiCodePage(), 1252u);
  // This constant stands for whatever page the thread uses and is accepted wherever a page number
  // is.
  EXPECT_TRUE(IsSupportedCodePage(kThreadAnsiCodePage));
  EXPECT_EQ(*NarrowToWide(kThreadAnsiCodePage, "\x80"), u"\u20AC");
  EXPECT_EQ(*WideToNarrow(kThreadAnsiCodePage, u"\u20AC"), "\x80");
}

TEST(CodePage, ConvertersAreSafeOnManyThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, so the threads write to separate elements and need no lock. They are
  // read only after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const std::uint32_t pages[] = {932, 936, 950, 65001};
      for (int i = 0; i < 200; ++i) {
        // The offset starts the threads on different pages, and each thread visits every page 50
        // times.
        std::uint32_t code_page = pages[(t + i) % 4];
        Result<std::string> narrow = WideToNarrow(code_page, u"\u4E2D\u6587 text");
        // The failed case is tested first, so an empty result is never dereferenced.
        if (!narrow || *NarrowToWide(code_page, *narrow) != u"\u4E2D\u6587 text") ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Locale, DefaultAnsiCodePages) {
  // The whole id counts, not just its low byte: 0x0804 and 0x0404 share one yet give 936 and 950,
  // and 0x0809 gives 0 although 0x0409 is known.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0x0409, 1252}, {0x040C, 1252}, {0x0407, 1252}, {0x0416, 1252}, {0x041D, 1252},
      {0x0411, 932},  {0x0804, 936},  {0x0404, 950},  {0x0419, 1251}, {0x041F, 1254},
      {0x0415, 1250}, {0x0000, 0},    {0x0809, 0},    {0x0412, 0},
  };
  for (auto [language, code_page] : cases) {
    EXPECT_EQ(DefaultAnsiCodePage(language), code_page) << std::hex << language;
  }
}

}  // namespace
}  // namespace platform
