// Line reading over files and memory: line ends, the 255-byte limit, consumed
// counts across buffer refills, and the open/close states of the streams.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ppd/file_io_plugin.h"
#include "ppd/funct_io.h"
#include "ppd/mem_io.h"
#include "ppd/statement_reader.h"
#include "test_files.h"

namespace PPDParser {
namespace {

using bidi::test::ScratchDir;
using bidi::test::Wide;

// Pairs a line's text with the stream position after it, so comparing two lines also catches a
// wrong offset behind correct text.
struct Line {
  std::u16string text;
  std::int32_t next_offset;  // consumed count after the line
  bool operator==(const Line&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Line;
// PrintToString in SameLines goes through it too.
void PrintTo(const Line& line, std::ostream* out) {
  *out << "{" << bidi::test::Narrow(line.text) << ", " << line.next_offset << "}";
}

// Collects lines until ReadLine returns false. That happens at the end of the data but also on an
// over-long line, so callers that care must look at final_status to tell the two apart.
std::vector<Line> ReadAll(CBaseIO& stream, std::int32_t* final_status = nullptr) {
  std::vector<Line> lines;
  char16_t buffer[kMaxLineChars];
  while (stream.ReadLine(buffer, kMaxLineChars, nullptr, 1252)) lines.push_back({buffer, stream.GetConsumed()});
  if (final_status != nullptr) *final_status = stream.GetStatus();
  return lines;
}

// Splits bytes the way a reader of the format would: CR LF and LF CR are one
// line end each.
std::vector<Line> ExpectedLines(const std::string& bytes) {
  std::vector<Line> lines;
  // The two-byte ends must come first, because the regex takes the first alternative that matches.
  // For "a\n\r\nb" it takes LF CR as one end and the remaining LF as the end of an empty line,
  // giving offsets 3, 4 and 5.
  std::regex line_end("\r\n|\n\r|\r|\n");
  std::size_t start = 0;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line_end); it != std::sregex_iterator(); ++it) {
    std::string text = bytes.substr(start, static_cast<std::size_t>(it->position()) - start);
    start = static_cast<std::size_t>(it->position() + it->length());
    // Each byte is widened to one UTF-16 unit without a code page, which is right only for ASCII
    // input such as the letters used by the callers.
    lines.push_back({std::u16string(text.begin(), text.end()), static_cast<std::int32_t>(start)});
  }
  // Bytes after the last line end form a line of their own; a line end at the very end of the
  // input adds no empty line.
  if (start < bytes.size()) {
    std::string text = bytes.substr(start);
    lines.push_back({std::u16string(text.begin(), text.end()), static_cast<std::int32_t>(bytes.size())});
  }
  return lines;
}

// Reports the first line that differs rather than two long lists.
::testing::AssertionResult SameLines(const std::vector<Line>& actual, const std::vector<Line>& expected) {
  // Running to the longer size makes a missing or an extra line count as a difference. The two
  // size checks come before the comparison so that neither vector is indexed past its end.
  for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    if (i >= actual.size() || i >= expected.size() || !(actual[i] == expected[i])) {
      return ::testing::AssertionFailure()
             << "line " << i << ": got " << (i < actual.size() ? ::testing::PrintToString(actual[i]) : "nothing")
             << ", expected " << (i < expected.size() ? ::testing::PrintToString(expected[i]) : "nothing");
    }
  }
  return ::testing::AssertionSuccess();
}

// Rewrites the same f.ppd on each call. The plugin is declared before the stream that points to
// it, so it outlives the stream. EXPECT_TRUE is used since the ASSERT macros cannot be used in a
// function that returns a value.
std::vector<Line> ReadFile(const ScratchDir& dir, const std::string& bytes, std::int32_t* final_status = nullptr) {
  CFileIOPlugIn plugin(Wide(dir.Write("f.ppd", bytes)).c_str());
  CFunctIO stream(&plugin);
  EXPECT_TRUE(stream.Open());
  return ReadAll(stream, final_status);
}

// Offsets include the bytes of the line end: in the first case "a" plus CR LF ends at 3, "b" plus
// LF CR at 6, "c" plus CR at 8. Empty input gives no line at all, yet still finishes with
// kStatusNoMoreData.
TEST(LineReading, EachLineEndEndsOneLine) {
  ScratchDir dir;
  struct Case {
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"a\r\nb\n\rc\rd\ne", {{u"a", 3}, {u"b", 6}, {u"c", 8}, {u"d", 10}, {u"e", 11}}},
      {"\n\nx", {{u"", 1}, {u"", 2}, {u"x", 3}}},
      {"last", {{u"last", 4}}},
      {"a\r", {{u"a", 2}}},
      {"a\r\n\r\nb", {{u"a", 3}, {u"", 5}, {u"b", 6}}},
      {"a\n\r\nb", {{u"a", 3}, {u"", 4}, {u"b", 5}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::int32_t status = -1;
    EXPECT_EQ(ReadFile(dir, c.bytes, &status), c.lines) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(status, kStatusNoMoreData);
  }
}

TEST(LineReading, LineOf255BytesIsReadAnd256IsSkippedWhole) {
  ScratchDir dir;
  std::string ok(255, 'x');
  // 255 bytes and the LF make 256, and the "z" without a line end brings the count to 257.
  EXPECT_EQ(ReadFile(dir, ok + "\nz"), (std::vector<Line>{{std::u16string(255, u'x'), 256}, {u"z", 257}}));
  EXPECT_EQ(ReadFile(dir, ok), (std::vector<Line>{{std::u16string(255, u'x'), 255}}));

  // Uses the stream directly because ReadAll would only show that reading stopped. The failing
  // call must still step over the whole line, 256 bytes plus 2 for CR LF.
  CFileIOPlugIn plugin(Wide(dir.Write("long.ppd", std::string(256, 'y') + "\r\nafter")).c_str());
  CFunctIO stream(&plugin);
  ASSERT_TRUE(stream.Open());
  char16_t buffer[kMaxLineChars];
  EXPECT_FALSE(stream.ReadLine(buffer, kMaxLineChars, nullptr, 1252));
  EXPECT_EQ(stream.GetStatus(), kStatusLineTooLong);
  EXPECT_EQ(stream.GetConsumed(), 258);  // the line and its CR LF
}

TEST(LineReading, OverLongLineSpanningRefillsIsSkippedToItsEnd) {
  ScratchDir dir;
  // The line is longer than three full buffers, so its end can only be found after several
  // refills.
  std::string bytes = std::string(3 * kFunctIOBufferSize + 17, 'q') + "\nnext\n";
  CFileIOPlugIn plugin(Wide(dir.Write("f.ppd", bytes)).c_str());
  CFunctIO stream(&plugin);
  ASSERT_TRUE(stream.Open());
  char16_t buffer[kMaxLineChars];
  EXPECT_FALSE(stream.ReadLine(buffer, kMaxLineChars, nullptr, 1252));
  EXPECT_EQ(stream.GetStatus(), kStatusLineTooLong);
  // The trailing "next\n" is 5 bytes, so the count must stop just behind the LF of the skipped
  // line.
  EXPECT_EQ(stream.GetConsumed(), static_cast<std::int32_t>(bytes.size()) - 5);
}

// Lines of every length up to 255 with every kind of line end, over many
// buffer refills: each comes back whole with the offset of the next line.
TEST(LineReading, LinesAcrossRefillsMatchAnIndependentSplit) {
  ScratchDir dir;
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  const char* ends[] = {"\r", "\n", "\r\n", "\n\r"};
  for (int round = 0; round < 4; ++round) {
    std::string bytes;
    while (bytes.size() < 8 * static_cast<std::size_t>(kFunctIOBufferSize)) {
      // Lengths run from 0 to 255, so no line exceeds the limit. With length 0, a CR from one line
      // can meet the LF of the next and form one pair; the expected lines are therefore split from
      // the finished bytes and not noted down while generating.
      std::size_t length = random() % 256;
      for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>('a' + random() % 26));
      bytes += ends[random() % 4];
    }
    // Only one byte is dropped, so in rounds 1 and 3 a two-byte end shrinks to a single CR or LF
    // that still ends the line.
    if (round % 2) bytes.pop_back();  // sometimes no final line end
    EXPECT_TRUE(SameLines(ReadFile(dir, bytes), ExpectedLines(bytes))) << "round " << round;
  }
}

// A 255-byte line whose CR is the last unread byte: skipping the line end
// refills the buffer (and may find the LF of a CR LF there); the line must
// still come back intact.
TEST(LineReading, LineEndingAtTheLastBufferedByteIsIntact) {
  ScratchDir dir;
  // Offset at which the 255-byte line has to begin for its line end to fall at the end of the
  // first buffer.
  const std::size_t line_start = static_cast<std::size_t>(kFunctIOBufferSize - kMaxLineChars);
  for (const char* end : {"\r", "\r\n", "\n\r"}) {
    std::string bytes;
    while (bytes.size() + 100 <= line_start) bytes += std::string(99, 'f') + "\n";
    // Fills the gap left by the 100-byte lines so that the next byte lands exactly on line_start.
    // The gap must be at least one byte for the LF, so line_start must not be a multiple of 100,
    // or the unsigned count would wrap.
    bytes += std::string(line_start - 1 - bytes.size(), 'g') + "\n";
    // The M line is what follows in the file, so text spoiled by a refill would no longer be 255
    // times L.
    bytes += std::string(255, 'L') + end + std::string(200, 'M') + "\n";
    EXPECT_TRUE(SameLines(ReadFile(dir, bytes), ExpectedLines(bytes))) << ::testing::PrintToString(end);
  }
}

// The code page is given per call, so one stream can decode its first line with 1252 and its
// second with 932.
TEST(LineReading, DecodesWithTheGivenCodePage) {
  std::string bytes = "caf\xE9\n\x93\xFA\x96\x7B\n";
  CMemIO stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  char16_t buffer[kMaxLineChars];
  std::int32_t length = 0;
  ASSERT_TRUE(stream.ReadLine(buffer, kMaxLineChars, &length, 1252));
  EXPECT_EQ(std::u16string(buffer), u"caf\u00E9");
  EXPECT_EQ(length, 4);
  ASSERT_TRUE(stream.ReadLine(buffer, kMaxLineChars, &length, 932));
  EXPECT_EQ(std::u16string(buffer), u"\u65E5\u672C");
  // The length counts bytes, not UTF-16 units: four bytes were read here although they decode to
  // two units.
  EXPECT_EQ(length, 4);
}

TEST(FunctIO, OpenStates) {
  ScratchDir dir;
  CFileIOPlugIn missing(Wide(dir.path() / "missing.ppd").c_str());
  CFunctIO failed(&missing);
  // A new stream is in the buffered state; a failed Open moves it to closed.
  EXPECT_EQ(failed.GetState(), kStateBuffered);
  EXPECT_FALSE(failed.Open());
  EXPECT_EQ(failed.GetState(), kStateClosed);
  EXPECT_EQ(failed.GetStatus(), kStatusOpenFailed);
  char16_t buffer[kMaxLineChars];
  EXPECT_FALSE(failed.ReadLine(buffer, kMaxLineChars, nullptr, 1252));
  // Reading from the closed stream replaces the earlier kStatusOpenFailed, so the reason for a
  // failed Open must be fetched before the next call.
  EXPECT_EQ(failed.GetStatus(), kStatusNotOpen);

  CFileIOPlugIn present(Wide(dir.Write("p.ppd", "line\n")).c_str());
  CFunctIO twice(&present);
  ASSERT_TRUE(twice.Open());
  // A second Open not only fails but also closes the stream, so the line that was readable before
  // can no longer be read.
  EXPECT_FALSE(twice.Open());
  EXPECT_EQ(twice.GetState(), kStateClosed);
  EXPECT_EQ(twice.GetStatus(), kStatusReopened);
  EXPECT_FALSE(twice.ReadLine(buffer, kMaxLineChars, nullptr, 1252));
  EXPECT_EQ(twice.GetStatus(), kStatusNotOpen);

  CFunctIO none(nullptr);
  EXPECT_FALSE(none.Open());
  EXPECT_EQ(none.GetStatus(), kStatusOpenFailed);
}

TEST(FunctIO, RawReadSeekAndClose) {
  ScratchDir dir;
  CFileIOPlugIn plugin(Wide(dir.Write("r.ppd", "0123456789")).c_str());
  CFunctIO stream(&plugin);
  ASSERT_TRUE(stream.Open());
  char bytes[8] = {};
  std::uint32_t got = 0;
  // A null destination is refused with kStatusNotOpen, but the stream stays usable and has not
  // moved: the next read starts at "0".
  EXPECT_FALSE(stream.Read(nullptr, 4, &got));
  EXPECT_EQ(stream.GetStatus(), kStatusNotOpen);
  ASSERT_TRUE(stream.Read(bytes, 4, &got));
  EXPECT_EQ(std::string(bytes, got), "0123");
  ASSERT_TRUE(stream.Seek(6));
  EXPECT_EQ(stream.GetConsumed(), 6);
  char16_t line[kMaxLineChars];
  // Line reading must continue from the sought offset and not from bytes buffered before the seek.
  ASSERT_TRUE(stream.ReadLine(line, kMaxLineChars, nullptr, 1252));
  EXPECT_EQ(std::u16string(line), u"6789");
  // From offset 8 only 2 of the 10 bytes remain, which makes the next read of 8 a short one.
  ASSERT_TRUE(stream.Seek(8));
  EXPECT_TRUE(stream.Read(bytes, 8, &got));  // short read: true, end flag set
  EXPECT_EQ(got, 2u);
  EXPECT_TRUE(stream.IsAtEnd());
  EXPECT_FALSE(stream.Read(bytes, 8, &got));  // nothing left
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(stream.GetStatus(), kStatusOk);
  EXPECT_FALSE(stream.ReadLine(line, kMaxLineChars, nullptr, 1252));
  EXPECT_EQ(stream.GetStatus(), kStatusNotOpen);
}

TEST(MemIO, ReadSeekAndLines) {
  std::string block = "ab\ncd";
  CMemIO stream(block.data(), static_cast<std::uint32_t>(block.size()));
  EXPECT_EQ(stream.GetState(), kStateOpen);
  EXPECT_EQ(ReadAll(stream), (std::vector<Line>{{u"ab", 3}, {u"cd", 5}}));

  char bytes[8];
  std::uint32_t got = 0;
  // ReadAll has already run to offset 5, yet this raw read starts at the beginning of the block
  // without a Seek.
  ASSERT_TRUE(stream.Read(bytes, 3, &got));
  EXPECT_EQ(std::string(bytes, got), "ab\n");
  EXPECT_TRUE(stream.Read(bytes, 8, &got));
  EXPECT_EQ(std::string(bytes, got), "cd");
  EXPECT_FALSE(stream.Read(bytes, 8, &got));
  EXPECT_EQ(got, 0u);

  EXPECT_FALSE(stream.Seek(5));  // at the size
  // Seek moves line reading as well, and makes it work again after the end was reached.
  ASSERT_TRUE(stream.Seek(3));
  EXPECT_EQ(ReadAll(stream), (std::vector<Line>{{u"cd", 5}}));

  // A null block stays closed even with a nonzero size. The status differs before and after the
  // Seek: kStatusNotOpened comes from construction, kStatusNotOpen from using the closed stream.
  CMemIO closed(nullptr, 4);
  EXPECT_EQ(closed.GetState(), kStateClosed);
  EXPECT_EQ(closed.GetStatus(), kStatusNotOpened);
  EXPECT_FALSE(closed.Seek(0));
  EXPECT_EQ(closed.GetStatus(), kStatusNotOpen);
}

TEST(FileIOPlugIn, WriteReadAndModes) {
  ScratchDir dir;
  std::u16string name = Wide(dir.path() / "cache.bin");
  CFileIOPlugIn plugin(name.c_str());
  EXPECT_FALSE(plugin.Open(kOpenRead));  // not there yet
  ASSERT_TRUE(plugin.Open(kOpenWrite));
  EXPECT_EQ(plugin.Write("hello", 5), 5u);
  EXPECT_FALSE(plugin.Open(kOpenWrite));  // open again: closed instead
  // The failed second Open has already closed the file, so there is nothing left to close.
  EXPECT_FALSE(plugin.Close());

  std::unique_ptr<CBaseFileIOPlugIn> copy = plugin.CreateFor(name.c_str(), 0x0411);
  // Opening for read and write keeps the contents: after Seek(1), 4 of the 5 bytes written above
  // are left.
  ASSERT_TRUE(copy->Open(kOpenReadWrite));
  ASSERT_TRUE(copy->Seek(1));
  char bytes[8];
  EXPECT_EQ(copy->Read(bytes, 8), 4u);
  EXPECT_EQ(std::string(bytes, 4), "ello");
  EXPECT_EQ(copy->Read(bytes, 8), 0u);
  EXPECT_TRUE(copy->Close());
  EXPECT_FALSE(copy->Open(3));

  CFileIOPlugIn unbound;
  EXPECT_FALSE(unbound.Open(kOpenRead));
  // A name this long is not kept, so the plugin behaves like the unbound one and cannot open
  // anything.
  std::u16string long_name = Wide(dir.path()) + u"/" + std::u16string(300, u'n');
  CFileIOPlugIn too_long(long_name.c_str());
  EXPECT_TRUE(too_long.GetName().empty());
  EXPECT_FALSE(too_long.Open(kOpenWrite));
}

}  // namespace
}  // namespace PPDParser
