// AutoMutex and AutoLock: uncounted re-entry, stray releases, exclusion,
// and the named form shared by name.
#include "foundation/auto_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "contention.h"
#include "support/scratch_dir.h"

namespace {

using bidi::test::RunContended;

// Whether another thread takes and frees \p mutex within \p bound. When it
// cannot, this thread must be the holder: it frees the mutex so the other
// thread ends and can be joined.
bool FreeForOthers(AutoMutex& mutex, std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  std::promise<void> taken;
  std::future<void> done = taken.get_future();
  std::thread other([&mutex, &taken] {
    mutex.Lock();
    mutex.Unlock();
    taken.set_value();
  });
  const bool free = done.wait_for(bound) == std::future_status::ready;
  if (!free) mutex.Unlock();
  other.join();
  return free;
}

TEST(AutoMutexTest, ReentryIsNotCounted) {
  AutoMutex mutex;
  mutex.Lock();
  mutex.Lock();  // passes without waiting
  mutex.Unlock();  // the first release frees it
  EXPECT_TRUE(FreeForOthers(mutex));
  mutex.Unlock();  // a release by a thread that no longer holds it is harmless
  EXPECT_TRUE(FreeForOthers(mutex));
}

TEST(AutoMutexTest, NestedAutoLockFreesAtTheInnerEnd) {
  AutoMutex mutex;
  AutoLock outer(mutex);
  { AutoLock inner(mutex); }
  EXPECT_TRUE(FreeForOthers(mutex));
}

TEST(AutoMutexTest, StrayUnlockFromAnotherThreadCannotStealIt) {
  AutoMutex mutex;
  mutex.Lock();
  std::thread stray([&mutex] { mutex.Unlock(); });
  stray.join();
  EXPECT_FALSE(FreeForOthers(mutex, std::chrono::milliseconds(200))) << "a stray release freed it";
  // Freed by its holder there; free for others from now on.
  EXPECT_TRUE(FreeForOthers(mutex));
}

TEST(AutoMutexTest, ExcludesOtherThreads) {
  AutoMutex mutex;
  long counter = 0;  // unsynchronised apart from the mutex
  RunContended(4, 2000, [&] {
    AutoLock lock(mutex);
    ++counter;
  });
  EXPECT_EQ(counter, 8000);
}

TEST(AutoMutexTest, NamedMutexIsSharedByName) {
  const bidi::test::ScratchDir scratch("auto-mutex");
  scratch.UseAsRuntimeDir();
  AutoMutex first(u"{DEADE49F-0F51-48a6-9853-84DBE9985AFF}");
  AutoMutex second(u"{DEADE49F-0F51-48a6-9853-84DBE9985AFF}");
  ASSERT_TRUE(first.IsShared());
  EXPECT_FALSE(AutoMutex(nullptr).IsShared());

  // Two objects of one name exclude each other.
  long counter = 0;
  std::atomic<int> turn{0};
  RunContended(2, 500, [&] {
    AutoMutex& mine = (turn.fetch_add(1) % 2 == 0) ? first : second;
    AutoLock lock(mine);
    ++counter;
  });
  EXPECT_EQ(counter, 1000);
}

}  // namespace
