// The constraint forest: pair ordering, targets and ClearOptions.
#include <gtest/gtest.h>

#include <vector>

#include "store/opt_constraints.h"

namespace {

// Keeps the forest's iteration order, so a comparison with the result checks the order as well as
// the keys.
std::vector<SlotPair> Keys(const ConstraintForest& forest) {
  std::vector<SlotPair> keys;
  for (const auto& [key, entry] : forest) keys.push_back(key);
  return keys;
}

// A key without an option list gives an empty vector, the same as an empty list would. A test that
// must tell them apart calls GetOptions directly.
std::vector<SlotPair> Targets(const ConstraintForest& forest, SlotPair key) {
  std::vector<SlotPair> targets;
  if (const auto* list = forest.GetOptions(key)) {
    for (const COptConstraints& target : *list) targets.push_back(target.GetTarget());
  }
  return targets;
}

TEST(ConstraintForestTest, IteratesByKeyThenOption) {
  ConstraintForest forest;
  // Keys go in opposite to the expected order. {4, 9} comes first despite its larger option, and
  // -1 sorts before 2, so options compare as signed numbers.
  forest.SetKeyData({5, 2}, 5);
  forest.SetKeyData({5, -1}, 5);
  forest.SetKeyData({4, 9}, 4);
  EXPECT_EQ(Keys(forest), (std::vector<SlotPair>{{4, 9}, {5, -1}, {5, 2}}));
}

TEST(ConstraintForestTest, TargetsKeepOrderAndDuplicates) {
  ConstraintForest forest;
  forest.AddOption({5, 2}, COptConstraints(7, 1));
  // Adding an option to a new key leaves its key data null. SetKeyData comes after the options and
  // must not disturb them.
  EXPECT_EQ(forest.GetKeyData({5, 2}), nullptr);
  forest.AddOption({5, 2}, COptConstraints(6, -1));
  forest.AddOption({5, 2}, COptConstraints(7, 1));
  forest.SetKeyData({5, 2}, 5);
  EXPECT_EQ(*forest.GetKeyData({5, 2}), 5);
  EXPECT_EQ(Targets(forest, {5, 2}), (std::vector<SlotPair>{{7, 1}, {6, -1}, {7, 1}}));
}

TEST(ConstraintForestTest, ClearOptionsKeepsTheEntry) {
  ConstraintForest forest;
  forest.SetKeyData({5, 2}, 5);
  forest.AddOption({5, 2}, COptConstraints(7, 1));
  // Clearing a key that is absent must not create an entry for it.
  forest.ClearOptions({4, 4});
  EXPECT_EQ(Keys(forest), (std::vector<SlotPair>{{5, 2}}));
  forest.ClearOptions({5, 2});
  EXPECT_EQ(Keys(forest), (std::vector<SlotPair>{{5, 2}}));
  EXPECT_EQ(forest.GetOptions({5, 2}), nullptr);
  ASSERT_NE(forest.GetKeyData({5, 2}), nullptr);
  // The cleared entry takes options again, and {7, 1} must not come back beside {8, 0}.
  forest.AddOption({5, 2}, COptConstraints(8, 0));
  EXPECT_EQ(Targets(forest, {5, 2}), (std::vector<SlotPair>{{8, 0}}));
  forest.Clear();
  EXPECT_TRUE(Keys(forest).empty());
}

}  // namespace
