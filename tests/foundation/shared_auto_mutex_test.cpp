// SharedAutoMutex: readers side by side, writers alone, and the exclusive
// holder passing its own shared and exclusive requests.
#include "foundation/shared_auto_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "contention.h"

namespace {

using bidi::test::RunContended;

TEST(SharedAutoMutexTest, ReadersHoldItTogether) {
  SharedAutoMutex mutex;
  std::atomic<bool> first_in{false};
  std::atomic<bool> second_done{false};
  // The first reader keeps its hold until the second got one: with readers
  // excluding each other this would never end.
  std::thread first([&] {
    SharedAutoLock lock(mutex);
    first_in = true;
    while (!second_done) std::this_thread::yield();
  });
  std::thread second([&] {
    while (!first_in) std::this_thread::yield();
    SharedAutoLock lock(mutex);
    second_done = true;
  });
  first.join();
  second.join();
  EXPECT_TRUE(second_done.load());
}

TEST(SharedAutoMutexTest, WritersExcludeReadersAndEachOther) {
  SharedAutoMutex mutex;
  long value = 0;  // a writer leaves it even, a reader never sees it odd
  std::atomic<int> odd_seen{0};
  RunContended(4, 500, [&] {
    mutex.Lock();
    ++value;
    ++value;
    mutex.Unlock();
    SharedAutoLock lock(mutex);
    if (value % 2 != 0) ++odd_seen;
  });
  EXPECT_EQ(value, 4000);
  EXPECT_EQ(odd_seen.load(), 0);
}

TEST(SharedAutoMutexTest, ExclusiveHolderPassesItsOwnRequests) {
  SharedAutoMutex mutex;
  mutex.Lock();
  mutex.Lock();  // re-entry does not wait
  {
    SharedAutoLock lock(mutex);  // nor does a shared request; its end keeps the hold
  }
  std::atomic<bool> other_in{false};
  std::thread other([&] {
    mutex.Unlock();  // not the holder: does nothing
    SharedAutoLock lock(mutex);
    other_in = true;
  });
  // The first Unlock frees it, as with AutoMutex, whatever the other thread did.
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(other_in.load());
  mutex.Unlock();  // no longer held: nothing happens
  SharedAutoLock lock(mutex);
}

}  // namespace
