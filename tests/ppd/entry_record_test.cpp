// Checked reading of records and blocks, and the numeric value forms.
#include "ppd/entry_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppd/constraint_block.h"
#include "ppd/entry_value.h"

namespace PPDParser {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a record of the given size with its type in the first two bytes, low byte first. All
// other bytes are zero, so a type 0 record has no options and no other values.
Bytes Record(uint16_t type, size_t size) {
  Bytes bytes(size, 0);
  bytes[0] = static_cast<uint8_t>(type);
  bytes[1] = static_cast<uint8_t>(type >> 8);
  return bytes;
}

// The sizes are the least each type needs; 6 and 9 need just 8 bytes. For each type the exact size
// must be accepted and one byte less refused.
TEST(EntryRecord, EachTypeMustFitInItsBlock) {
  const struct {
    uint16_t type;
    size_t size;
  } cases[] = {{0, 16}, {1, 50}, {2, 50}, {3, 18}, {4, 12}, {5, 14}, {6, 8}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Bytes exact = Record(c.type, c.size);
    ASSERT_TRUE(EntryRecord::At(exact, 0).has_value());
    EXPECT_EQ(EntryRecord::At(exact, 0)->Bytes().size(), c.size);
    const Bytes short_by_one(exact.begin(), exact.end() - 1);
    EXPECT_FALSE(EntryRecord::At(short_by_one, 0).has_value());
  }
  const Bytes head = Record(4, 12);
  // From offset 5 only 7 of the 12 bytes remain, too few for even the smallest record.
  EXPECT_FALSE(EntryRecord::At(head, 5).has_value());
  EXPECT_FALSE(EntryRecord::At(head, 13).has_value());
  // The largest 32-bit offset checks that the bounds test does not wrap around when a size is
  // added to it.
  EXPECT_FALSE(EntryRecord::At(head, 0xFFFFFFFF).has_value());
}

TEST(EntryRecord, OptionCountsDecideTheExtentNotTheSizeField) {
  // 16 fixed bytes, one option of 8 and one other value of 2. The option starts at byte 16 and the
  // other value at byte 24.
  Bytes record = Record(0, 16 + 8 + 2);
  record[2] = 0xFF;  // a size field far beyond the block is not used
  record[12] = 1;    // one option
  record[14] = 1;    // one other value
  record[16] = 7;
  record[24] = 9;
  std::optional<EntryRecord> view = EntryRecord::At(record, 0);
  ASSERT_TRUE(view.has_value());
  const std::optional<OptionKeyFields> fields = view->AsOptionKey();
  ASSERT_TRUE(fields.has_value());
  ASSERT_EQ(fields->options.size(), 1u);
  EXPECT_EQ(fields->options[0].keyword, 7);
  EXPECT_EQ(fields->others, std::vector<int16_t>{9});
  // Asking for the fields of a different type gives nothing instead of misreading the bytes.
  EXPECT_FALSE(view->AsRange().has_value());
  // The record would now need 16 + 8 + 4 = 28 bytes, and only 26 are there.
  record[14] = 2;  // a second other value would run past the block
  EXPECT_FALSE(EntryRecord::At(record, 0).has_value());
}

TEST(EntryBlock, HeaderAndTableAreChecked) {
  // A 42-byte header, one table slot and one 12-byte record, 58 bytes in all. Each bad variant
  // below starts from a new copy and changes a single header or table value.
  Bytes block(42 + 4 + 12, 0);
  block[2] = 42;       // table offset
  block[6] = 58;       // total size
  block[10] = 1;       // one record
  block[42] = 46;      // at 46
  block[46] = 4;       // a string soup record
  ASSERT_TRUE(EntryBlock::From(block).has_value());
  EXPECT_TRUE(EntryBlock::From(block)->Record(0).has_value());
  EXPECT_FALSE(EntryBlock::From(block)->Record(1).has_value());

  Bytes bad = block;
  bad[6] = 59;  // total beyond the bytes
  EXPECT_FALSE(EntryBlock::From(bad).has_value());
  bad = block;
  bad[6] = 41;  // total below the header
  EXPECT_FALSE(EntryBlock::From(bad).has_value());
  bad = block;
  // Five slots of 4 bytes from offset 42 would end at 62, past the total of 58.
  bad[10] = 5;  // table runs past the total
  EXPECT_FALSE(EntryBlock::From(bad).has_value());
  bad = block;
  // With a table offset of 0xFFFFFFFF, adding the table's size in 32 bits would wrap to a small
  // number and seem to fit.
  bad[2] = 0xFF, bad[3] = 0xFF, bad[4] = 0xFF, bad[5] = 0xFF;
  EXPECT_FALSE(EntryBlock::From(bad).has_value());
  bad = block;
  // The block itself is still accepted; the offset is checked only when the record is asked for.
  // Here 50 + 12 = 62 is past 58.
  bad[42] = 50;  // the record would end past the block
  EXPECT_FALSE(EntryBlock::From(bad)->Record(0).has_value());
  EXPECT_FALSE(EntryBlock::From(Bytes(41, 0)).has_value());
}

TEST(ConstraintRows, AbsentAndOversizedSubBlocksAreSkipped) {
  // Header and two slots take 50 bytes, the sub-block 6 for its keyword id and row count, then
  // come 8 for the row and 8 spare. The total at byte 6 stays 0, and the rows are read all the
  // same.
  Bytes block(50 + 14 + 8, 0);
  block[2] = 42;
  block[10] = 2;
  block[42] = 50;  // first sub-block; the second slot is 0 (absent)
  block[50] = 11;
  block[52] = 1;   // one row
  // The row starts at 50 + 6 = 56. Its bytes 0 0 2 0 4 0 6 0 read as the ids 0, 2, 4 and 6.
  for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<uint8_t>(i % 2 == 0 ? i : 0);
  std::vector<ConstraintRow> rows = ReadConstraintRows(block);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].keyword_id, 11);
  EXPECT_EQ(rows[0].ids, (std::array<int16_t, 4>{0, 2, 4, 6}));
  // Three rows would end at 56 + 24 = 80, beyond the 72 bytes, so the sub-block is skipped as a
  // whole.
  block[52] = 3;  // rows past the block
  EXPECT_TRUE(ReadConstraintRows(block).empty());
  block[52] = 1;
  block[10] = 200;  // table past the block
  EXPECT_TRUE(ReadConstraintRows(block).empty());
  EXPECT_TRUE(ReadConstraintRows(Bytes(49, 0)).empty());
}

// Each number must be used up to its last character, but fractions and exponents are allowed:
// "-2.5e1" gives -25. Missing numbers become 0 and a sixth is ignored, while empty, hexadecimal,
// infinite or overflowing ones refuse the whole value. A number may have 254 characters, not 255.
TEST(ParseRangeValue, WholeNumbersOnly) {
  const struct {
    std::u16string value;
    bool parses;
    std::array<double, 5> numbers;
    std::u16string invocation;
  } cases[] = {
      {u"(1;999;1;10;0):code", true, {1, 999, 1, 10, 0}, u"code"},
      {u" ( 1 ; -2.5e1 ;3)  :\"x\"", true, {1, -25, 3, 0, 0}, u"\"x\""},
      {u"(1;2;3;4;5;6):x", true, {1, 2, 3, 4, 5}, u"x"},
      {u"(1;2x;3;4;0):x", false, {}, u""},
      {u"1;2;3):x", false, {}, u""},
      {u"(1;2;3)x", false, {}, u""},
      {u"(1;2:3):x", false, {}, u""},
      {u"(1;;3):x", false, {}, u""},
      {u"(1;2", false, {}, u""},
      {u"(0x10):x", false, {}, u""},
      {u"(inf):x", false, {}, u""},
      {u"(1e999):x", false, {}, u""},
      {u"(" + std::u16string(254, u'1') + u"):x", true, {1.1111111111111111e253}, u"x"},
      {u"(" + std::u16string(255, u'1') + u"):x", false, {}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value.begin(), c.value.begin() + std::min<size_t>(c.value.size(), 30)));
    const std::optional<RangeValue> range = ParseRangeValue(c.value);
    ASSERT_EQ(range.has_value(), c.parses);
    // The assertion above has shown that a refused value has no result, so it must not be
    // dereferenced.
    if (!c.parses) continue;
    for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(range->numbers[i], c.numbers[i]);
    EXPECT_EQ(range->invocation, c.invocation);
  }
}

// Numbers beyond 32 bits are clamped to the nearest limit and a missing number counts as 0, but a
// sign without digits or a missing colon refuses the value. Blanks are skipped before the number
// and after the colon.
TEST(ParseNumberedText, IntegerThenColon) {
  const struct {
    std::u16string value;
    bool parses;
    int32_t number;
    std::u16string text;
  } cases[] = {
      {u"80: some text", true, 80, u"some text"},
      {u"  -3 :\tx", true, -3, u"x"},
      {u" :text", true, 0, u"text"},
      {u"99999999999:x", true, 2147483647, u"x"},
      {u"-99999999999:x", true, -2147483647 - 1, u"x"},
      {u"12:", true, 12, u""},
      {u"+:x", false, 0, u""},
      {u"12 x:y", false, 0, u""},
      {u"12", false, 0, u""},
  };
  for (const auto& c : cases) {
    const std::optional<NumberedText> note = ParseNumberedText(c.value);
    ASSERT_EQ(note.has_value(), c.parses) << std::string(c.value.begin(), c.value.end());
    if (!c.parses) continue;
    EXPECT_EQ(note->number, c.number);
    EXPECT_EQ(note->text, c.text);
  }
}

TEST(ParseMixedMediaValue, FirstTwoNumbersBeforeTheColon) {
  // The 5 is read over: only two numbers are kept, and the text starts after the colon.
  std::optional<MixedMediaValue> media = ParseMixedMediaValue(u"3;4;5: Paper");
  ASSERT_TRUE(media.has_value());
  EXPECT_EQ(media->first, 3);
  EXPECT_EQ(media->second, 4);
  EXPECT_EQ(media->text, u"Paper");
  // A closing bracket separates the numbers as a semicolon does, but an opening bracket before the
  // first number refuses the value.
  media = ParseMixedMediaValue(u"2)7 :x");
  ASSERT_TRUE(media.has_value());
  EXPECT_EQ(media->second, 7);
  EXPECT_FALSE(ParseMixedMediaValue(u"(2;3):x").has_value());
  EXPECT_FALSE(ParseMixedMediaValue(u"2;3").has_value());
}

}  // namespace
}  // namespace PPDParser
