// VXObList, the list device libraries fill: records in append order, the
// count, nodes carved from blocks of the size asked for, and RemoveAll.
#include <gtest/gtest.h>

#include <vector>

#include "vxdevice/vxdevice.h"

namespace {

// Whether \p next is the node right after \p node in memory: nodes of one
// block are contiguous, and a new block never starts right after a live one
// (its link word comes first).
bool Adjacent(VXObList::Position node, VXObList::Position next) { return next == node + 1; }

TEST(VXObList, AppendsWalksCountsAndCarvesBlocks) {
  const struct {
    std::int32_t block_size;
    std::int32_t effective;  // nodes per block
    int appended;
  } cases[] = {
      {10, 10, 0}, {10, 10, 1}, {10, 10, 10}, {10, 10, 11}, {10, 10, 25},
      {1, 1, 3},   {0, 1, 2},   {-5, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "block size " << c.block_size << ", " << c.appended << " records");
    std::vector<VXObject> records(static_cast<size_t>(c.appended));
    VXObList list(c.block_size);
    std::vector<VXObList::Position> nodes;
    for (VXObject& record : records) {
      nodes.push_back(list.AddTail(&record));
      ASSERT_NE(nodes.back(), nullptr);
    }
    EXPECT_EQ(list.GetCount(), c.appended);
    // A block's first node is used first, the rest follow it in order.
    for (size_t i = 1; i < nodes.size(); ++i)
      EXPECT_EQ(Adjacent(nodes[i - 1], nodes[i]), i % static_cast<size_t>(c.effective) != 0) << "node " << i;
    // The walk gives the records in append order.
    std::vector<VXObject*> walked;
    for (VXObList::Position position = list.GetHeadPosition(); position != nullptr;)
      walked.push_back(list.GetNext(position));
    ASSERT_EQ(walked.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(walked[i], &records[i]);

    // Emptied, the list starts over with a fresh block.
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    VXObList::Position again = list.AddTail(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(list.GetHeadPosition(), again);
    EXPECT_EQ(list.GetCount(), 1);
    VXObList::Position position = again;
    EXPECT_EQ(list.GetNext(position), nullptr);
    EXPECT_EQ(position, nullptr);
  }
}

}  // namespace
