// SleepInterval sleeps at least its interval.
#include "foundation/sleep_interval.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(SleepIntervalTest, SleepsAtLeastTheInterval) {
  const auto start = std::chrono::steady_clock::now();
  SleepInterval(100);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  SleepInterval(0);  // returns at once
}

}  // namespace
