// Constraint lists and constraint blocks: golden bytes.
#include "config/constraint_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Each int is converted to one byte, so values must stay within 0 to 255; a larger one would wrap
// without notice.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(WriteConstraintList, NoEdgesIsAHeaderWithNoEntries) {
  const ConstraintEdges edges;
  EXPECT_EQ(WriteConstraintList(edges, nullptr, 0), 6u);
  // The 0xcc fill makes a byte the writer skipped stand out from the zeros expected in the header.
  std::vector<uint8_t> buffer(24, 0xcc);
  EXPECT_EQ(WriteConstraintList(edges, buffer.data(), 24), 6u);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 6), Bytes({11, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> exact(6, 0xcc);
  EXPECT_EQ(WriteConstraintList(edges, exact.data(), 6), 6u);
  EXPECT_EQ(exact, Bytes({11, 0, 0, 0, 0, 0})) << "a 6-byte buffer gets its header too";
}

TEST(WriteConstraintList, OneEntryPerGroupWithItsTargets) {
  // Neighbouring edges with the same first pair share one entry: (7,2) gets two targets, (8,-1)
  // gets one. An entry takes 10 bytes plus 8 per target, so the list is 6 + 26 + 18 = 50 bytes,
  // low byte first.
  const ConstraintEdges edges = {{{7, 2}, {9, 4}}, {{7, 2}, {9, 5}}, {{8, -1}, {1, -1}}};
  const std::vector<uint8_t> expected = Bytes({
      11, 0, 2, 0, 0, 0,                                           // tag, 2 entries
      2, 0, 7, 0, 0, 0, 2, 0, 0, 0,                                // n 2, key 7, option 2
      9, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0,              // (9,4) (9,5)
      1, 0, 8, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,                    // n 1, key 8, option -1
      1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff});                        // (1,-1)
  ASSERT_EQ(WriteConstraintList(edges, nullptr, 0), expected.size());
  std::vector<uint8_t> buffer(expected.size());
  EXPECT_EQ(WriteConstraintList(edges, buffer.data(), buffer.size()), expected.size());
  EXPECT_EQ(buffer, expected);

  // Room for the header and the first entry (26 bytes) only.
  std::vector<uint8_t> short_buffer(6 + 26 + 10, 0);
  // After the header and first entry 10 bytes remain, too few for the 18 of the second. The result
  // is still the full 50, so a caller can tell a cut list by comparing sizes, while the count in
  // the header covers only the entries written.
  EXPECT_EQ(WriteConstraintList(edges, short_buffer.data(), short_buffer.size()), expected.size());
  EXPECT_EQ(short_buffer[2], 1) << "one entry counted";
  EXPECT_TRUE(std::equal(short_buffer.begin() + 6, short_buffer.begin() + 32, expected.begin() + 6));
}

TEST(WriteConstraintListBlock, FramesTheListLikeAnEntryBlock) {
  const ConstraintEdges edges = {{{4, 1}, {5, 2}}};
  const uint32_t size = WriteConstraintListBlock(edges, nullptr, 0);
  // The frame takes 46 bytes: 14 of head, 28 zeros, and at offset 42 a table with one 4-byte
  // offset. The list follows with a 6-byte header and one entry of 10 + 8 bytes, 70 in all.
  ASSERT_EQ(size, 46u + 6 + 18);
  std::vector<uint8_t> block(size, 0xcc);
  EXPECT_EQ(WriteConstraintListBlock(edges, block.data(), size), size);
  const std::vector<uint8_t> head = Bytes({0, 0, 42, 0, 0, 0,  // 0, table offset
                                           70, 0, 0, 0,        // total length
                                           1, 0, 0, 0});       // one record
  std::vector<uint8_t> expected(42, 0);                        // then 28 zero bytes
  std::copy(head.begin(), head.end(), expected.begin());
  const std::vector<uint8_t> rest = Bytes({46, 0, 0, 0,      // offset of the list
                                           11, 0, 1, 0, 0, 0, 1, 0, 4, 0, 0, 0, 1, 0, 0, 0,
                                           5, 0, 0, 0, 2, 0, 0, 0});
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(block, expected);
  EXPECT_EQ(WriteConstraintListBlock(edges, block.data(), 45), size) << "too small: nothing written";
}

}  // namespace
