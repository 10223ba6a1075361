// Entry and constraint blocks written from documents parsed by the real
// parser, byte for byte, with the order in which texts are registered.
#include "ppd/entry_block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ppd/constraint_block.h"
#include "ppd/entry_record.h"
#include "ppd/ppd_settings.h"
#include "entry_test_document.h"

namespace PPDParser {
namespace {

using Bytes = std::vector<uint8_t>;
using bidi::test::ParseDocument;

// Numbers texts in the order they are registered, as a soup would, and
// remembers every registration.
struct Registry {
  // Distinct, non-empty texts; the index of a text is its id.
  std::vector<std::u16string> texts;
  // One item per call, with repeats and empty texts, so a test can check the exact order of the
  // calls.
  std::vector<std::u16string> registered;
};

// Callback handed to the block writers; context must point to a Registry. The call is logged
// before the empty check, so an empty text shows up in the log although it gets -1 and takes no
// id.
int16_t Register(void* context, std::u16string_view text) {
  auto* registry = static_cast<Registry*>(context);
  registry->registered.emplace_back(text);
  if (text.empty()) return -1;
  for (size_t i = 0; i < registry->texts.size(); ++i) {
    if (registry->texts[i] == text) return static_cast<int16_t>(i);
  }
  registry->texts.emplace_back(text);
  return static_cast<int16_t>(registry->texts.size() - 1);
}

// Both passes of WriteEntryBlock; the first pass's size is checked to bound
// the second's.
Bytes EntryBlockOf(const CPPDSettings& document, uint32_t list, Registry& registry) {
  // With a null buffer the writer only reports a size. The registry must be fresh, because the
  // check below expects an empty log.
  const uint32_t size = WriteEntryBlock(document, list, Register, &registry, nullptr, 0);
  EXPECT_TRUE(registry.registered.empty()) << "the size pass registers nothing";
  // The 0xEE filling makes any byte the writer skips stand out in the comparison with the expected
  // block.
  Bytes block(size, 0xEE);
  const uint32_t written = WriteEntryBlock(document, list, Register, &registry, block.data(), size);
  EXPECT_LE(written, size);
  // The second pass may need less than the first announced, so the block is cut to what was really
  // written.
  block.resize(written);
  return block;
}

// Comparing blocks as hex text makes a failure show the differing bytes in readable form.
std::string Hex(const Bytes& bytes) {
  std::string out;
  char byte[4];
  for (const uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    out += byte;
  }
  return out;
}

// The 42-byte header: list, header size, total, records, per-type counts.
Bytes Header(uint8_t list, uint8_t total, uint8_t records, int type = -1) {
  // These 14 bytes and the seven 4-byte counts below make up the 42. Total and records are given
  // as single bytes, so the helper serves only blocks of up to 255 bytes.
  Bytes header = {list, 0, 42, 0, 0, 0, total, 0, 0, 0, records, 0, 0, 0};
  // Sets the count of one type to 1 and the others to 0; the default type of -1 matches none and
  // leaves all seven at 0.
  for (int t = 0; t < 7; ++t) header.insert(header.end(), {uint8_t(t == type ? 1 : 0), 0, 0, 0});
  return header;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const char kDuplexBlock[] =
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: %s\n"
    "*Duplex None/Off: \"dup0\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"dup1\"\n"
    "*CloseUI: *Duplex\n";

// The text must fit in 256 bytes with its terminator; snprintf would silently cut off a longer
// one.
std::string DuplexDocument(const char* default_option) {
  char text[256];
  std::snprintf(text, sizeof text, kDuplexBlock, default_option);
  return text;
}

TEST(WriteEntryBlock, UiKeyWhoseDefaultIsAnOption) {
  const auto document = ParseDocument(DuplexDocument("None"));
  Registry registry;
  // The size pass answers 88 while the finished block has 80 bytes. The extra 8 are the room of
  // one option, needed when the default has to be added as in the next test.
  EXPECT_EQ(WriteEntryBlock(*document, 5, Register, &registry, nullptr, 0), 42u + 4 + 24 + 16 + 2);
  // The record takes 16 fixed bytes, 8 for each of the two options and 2 for the other value, 34
  // in all; with the header and the one table slot, 46 + 34 = 80.
  const Bytes expected = Concat({
      Header(5, 80, 1, 0),
      {46, 0, 0, 0},             // record offset
      {0, 0, 42, 0},             // type 0; size field 24 + 2 x 8 + 2
      {0, 0, 1, 0},              // *Duplex, Two-Sided
      {0xFF, 0xFF, 2, 0},        // -1, default None
      {2, 0, 1, 0},              // two options, one other value
      {2, 0, 3, 0, 4, 0, 4, 0},  // None, Off, dup0, dup0
      {5, 0, 6, 0, 7, 0, 7, 0},  // DuplexNoTumble, Long Edge, dup1, dup1
      {8, 0},                    // PickOne (the *OpenUI value)
  });
  const Bytes block = EntryBlockOf(*document, 5, registry);
  EXPECT_EQ(Hex(block), Hex(expected));
  // The default is registered before the options, and a repeated text is registered again each
  // time it is used. These 12 calls yield 9 ids, 0 to 8, which are the numbers in the expected
  // block.
  EXPECT_EQ(registry.registered,
            (std::vector<std::u16string>{u"*Duplex", u"Two-Sided", u"None", u"None", u"Off", u"dup0", u"dup0",
                                         u"DuplexNoTumble", u"Long Edge", u"dup1", u"dup1", u"PickOne"}));
}

TEST(WriteEntryBlock, DefaultMissingFromTheOptionsIsAddedAfterThem) {
  const auto document = ParseDocument(DuplexDocument("Simplex"));
  Registry registry;
  // Three options make the record 16 + 24 + 2 = 42 bytes and the total 88. The added option has
  // only a keyword; its other three ids are -1. As Simplex takes id 2 before the options are
  // visited, None moves to 3.
  const Bytes expected = Concat({
      Header(5, 88, 1, 0),
      {46, 0, 0, 0},
      {0, 0, 42, 0},                    // size field as without the added option
      {0, 0, 1, 0},
      {0xFF, 0xFF, 2, 0},               // default Simplex
      {3, 0, 1, 0},                     // the added option is counted
      {3, 0, 4, 0, 5, 0, 5, 0},
      {6, 0, 7, 0, 8, 0, 8, 0},
      {2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // the added default option
      {9, 0},
  });
  EXPECT_EQ(Hex(EntryBlockOf(*document, 5, registry)), Hex(expected));
}

TEST(WriteEntryBlock, RangeTakesTheDefaultStatementsValue) {
  const auto document = ParseDocument(
      "*Range *VXBookMargin/Margin: (1;999;1;1;0):\"<*VXBookMargin> setmargin\"\n"
      "*DefaultVXBookMargin: 5\n");
  Registry registry;
  // The record holds 8 + 6 bytes of type, size and ids, four 8-byte little-endian doubles and 4
  // bytes of decimals, 50 in all. The fourth number in the statement is 1, but the default
  // statement puts 5 in its place.
  const Bytes expected = Concat({
      Header(1, 96, 1, 1),
      {46, 0, 0, 0},
      {1, 0, 50, 0, 0, 0, 1, 0},           // range, 50 bytes, name, display
      {0, 0, 2, 0, 3, 0},                  // 0, invocation, 3
      {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},      // 1
      {0, 0, 0, 0, 0, 0x38, 0x8F, 0x40},   // 999
      {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},      // 1
      {0, 0, 0, 0, 0, 0, 0x14, 0x40},      // 5, from *DefaultVXBookMargin
      {0, 0, 0, 0},                        // decimals
  });
  EXPECT_EQ(Hex(EntryBlockOf(*document, 1, registry)), Hex(expected));
  EXPECT_EQ(registry.registered,
            (std::vector<std::u16string>{u"*VXBookMargin", u"Margin", u"<*VXBookMargin> setmargin"}));
  // A second registry is needed because EntryBlockOf expects one without registrations.
  Registry again;
  EXPECT_TRUE(EntryBlock::From(EntryBlockOf(*document, 1, again)).has_value());
}

TEST(WriteEntryBlock, BadRangeLeavesNoRecordAndRegistersNothing) {
  const auto document = ParseDocument("*Range *VXBookMargin/Margin: (1;2x;3;4;0):\"code\"\n");
  Registry registry;
  // The size pass does not judge the value and still counts 50 bytes for the range.
  EXPECT_EQ(WriteEntryBlock(*document, 1, Register, &registry, nullptr, 0), 42u + 4 + 50);
  // "2x" is not a number, so the record is dropped, but its table slot stays with offset 0: 42 + 4
  // = 46 bytes and a record count of 0.
  EXPECT_EQ(Hex(EntryBlockOf(*document, 1, registry)), Hex(Concat({Header(1, 46, 0), {0, 0, 0, 0}})));
  EXPECT_TRUE(registry.registered.empty());
}

TEST(WriteEntryBlock, NoteSoupAndMixedMediaRecords) {
  // Five statements give four records. The soup with "x8" before the colon is dropped, while the
  // mixed media without numbers keeps its record.
  const auto document = ParseDocument(
      "*JobNote *VXNote/Note: 40:  hello\n"
      "*StringSoup *VXSoup/Soup: 8:text\n"
      "*StringSoup *VXBadSoup: x8:text\n"
      "*MixedMedia *VXMixed/Mixed: 2;3:grid\n"
      "*MixedMedia *VXBadMixed: grid\n");
  Registry registry;
  const Bytes block = EntryBlockOf(*document, 1, registry);
  const std::optional<EntryBlock> view = EntryBlock::From(block);
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(view->RecordCount(), 4u);
  EXPECT_EQ(view->TypeCount(3), 1u);
  EXPECT_EQ(view->TypeCount(4), 1u);
  EXPECT_EQ(view->TypeCount(5), 2u);
  // Absent texts have a negative id and must not be used as an index.
  const auto text_of = [&](int16_t id) { return id < 0 ? std::u16string(u"-") : registry.texts[id]; };
  const std::optional<JobNoteFields> note = view->Record(0)->AsJobNote();
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(text_of(note->text_id), u"hello");
  EXPECT_EQ(note->number, 40);
  EXPECT_EQ(note->feature_template_id, -1);
  const std::optional<StringSoupFields> soup = view->Record(1)->AsStringSoup();
  ASSERT_TRUE(soup.has_value());
  EXPECT_EQ(soup->number, 8);
  EXPECT_EQ(text_of(soup->text_id), u"text");
  // The dropped soup leaves no gap: the first mixed media record follows the good soup directly.
  const std::optional<MixedMediaFields> mixed = view->Record(2)->AsMixedMedia();
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(mixed->first, 2);
  EXPECT_EQ(mixed->second, 3);
  EXPECT_EQ(text_of(mixed->text_id), u"grid");
  // A value that cannot be parsed leaves the text id at -1 and the numbers at 0, but the name is
  // still registered.
  const std::optional<MixedMediaFields> bad = view->Record(3)->AsMixedMedia();
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->text_id, -1);
  EXPECT_EQ(bad->first, 0);
  EXPECT_EQ(text_of(view->Record(3)->NameId()), u"*VXBadMixed");
}

TEST(WriteEntryBlock, EmptyListAndRefusedArguments) {
  const auto document = ParseDocument(DuplexDocument("None"));
  Registry registry;
  // A list without entries gives the bare header, with no table slot.
  EXPECT_EQ(Hex(EntryBlockOf(*document, 0, registry)), Hex(Header(0, 42, 0)));
  // A list number of 8, a null callback and a null context are each refused with size 0.
  EXPECT_EQ(WriteEntryBlock(*document, 8, Register, &registry, nullptr, 0), 0u);
  EXPECT_EQ(WriteEntryBlock(*document, 5, nullptr, &registry, nullptr, 0), 0u);
  EXPECT_EQ(WriteEntryBlock(*document, 5, Register, nullptr, nullptr, 0), 0u);
  // One byte less than header and table slot, 42 + 4. The writer then returns the size it needs,
  // 88, and leaves the buffer alone.
  Bytes small(45, 0xEE);
  EXPECT_EQ(WriteEntryBlock(*document, 5, Register, &registry, small.data(), 45), 88u);
  EXPECT_EQ(small[0], 0xEE);
  // Room for the table but not the record: the record is left out.
  Bytes tight(60, 0xEE);
  // After the 46 bytes of header and table only 14 remain for a record of 34. Its texts must not
  // be registered either, as the next check shows.
  EXPECT_EQ(WriteEntryBlock(*document, 5, Register, &registry, tight.data(), 60), 46u);
  EXPECT_TRUE(registry.registered.empty());
}

TEST(WriteConstraintBlock, OneWordLineGivesNoRowAndAMissingEntryOffsetZero) {
  const auto document = ParseDocument(
      "*UIConstraints: *Duplex *InputSlot Manual\n"
      "*UIConstraints: *Duplex\n");
  Registry registry;
  const uint32_t size = WriteConstraintBlock(*document, Register, &registry, nullptr, 0);
  // 50 is the header and two 4-byte offset slots. The size pass allows a row of 8 bytes for each
  // of the two lines, 80 in all, though only one line will give a row.
  EXPECT_EQ(size, 50u + 14 + 2 * 8);
  Bytes block(size, 0xEE);
  block.resize(WriteConstraintBlock(*document, Register, &registry, block.data(), size));
  // Starting from zeros leaves the per-type counts at 0; only the first 14 bytes are then
  // overwritten. The total of 72 is 50 + 6 for keyword id and row count + 8 for the row + 8
  // unused.
  Bytes expected(42, 0);
  const Bytes head = {0, 0, 42, 0, 0, 0, 72, 0, 0, 0, 2, 0, 0, 0};
  std::copy(head.begin(), head.end(), expected.begin());
  const Bytes rest = Concat({
      {50, 0, 0, 0, 0, 0, 0, 0},              // *UIConstraints at 50, no *NonUIConstraints
      {11, 0, 1, 0, 0, 0},                    // keyword id, one row
      {0, 0, 1, 0, 2, 0, 0xFF, 0xFF},         // *Duplex *InputSlot Manual
      {0, 0, 0, 0, 0, 0, 0, 0},               // unused
  });
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(Hex(block), Hex(expected));
  EXPECT_EQ(registry.registered, (std::vector<std::u16string>{u"*Duplex", u"*InputSlot", u"Manual"}));

  const std::vector<ConstraintRow> rows = ReadConstraintRows(block);
  ASSERT_EQ(rows.size(), 1u);
  // The line names no fourth word, so the last id is -1.
  EXPECT_EQ(rows[0].ids, (std::array<int16_t, 4>{0, 1, 2, -1}));
  // The entry block of the list holding the constraints has no record.
  Registry other;
  // The constraint lines still hold one table slot in their list, with offset 0.
  EXPECT_EQ(Hex(EntryBlockOf(*document, 1, other)), Hex(Concat({Header(1, 46, 0), {0, 0, 0, 0}})));
}

TEST(WriteConstraintBlock, WithoutConstraintsAndWithoutRoom) {
  const auto document = ParseDocument(DuplexDocument("None"));
  Registry registry;
  // Without constraints the block is just the header and the two offset slots, so reading it back
  // gives no rows.
  EXPECT_EQ(WriteConstraintBlock(*document, Register, &registry, nullptr, 0), 50u);
  Bytes block(50, 0xEE);
  EXPECT_EQ(WriteConstraintBlock(*document, Register, &registry, block.data(), 50), 50u);
  EXPECT_TRUE(ReadConstraintRows(block).empty());
  // One byte too few: the needed size comes back, whereas a null callback gives 0.
  EXPECT_EQ(WriteConstraintBlock(*document, Register, &registry, block.data(), 49), 50u);
  EXPECT_EQ(WriteConstraintBlock(*document, nullptr, &registry, block.data(), 50), 0u);
}

}  // namespace
}  // namespace PPDParser
