// AutoMutex and AutoLock: uncounted re-entry, stray releases, exclusion,
// and the named form shared by name.
#include "foundation/auto_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "contention.h"

// A mutex that is still held makes this hang; the CTest time-out reports it.
static void LockAndUnlockOnAnotherThread(AutoMutex& mutex) {
  std::thread other([&mutex] {
    mutex.Lock();
    mutex.Unlock();
  });
  other.join();
}

TEST(AutoMutexTest, ReentryIsNotCounted) {
  AutoMutex mutex;
  mutex.Lock();
  mutex.Lock();  // passes without waiting
  mutex.Unlock();  // the first release frees it
  LockAndUnlockOnAnotherThread(mutex);
  mutex.Unlock();  // a release by a thread that no longer holds it is harmless
  LockAndUnlockOnAnotherThread(mutex);
}

TEST(AutoMutexTest, NestedAutoLockFreesAtTheInnerEnd) {
  AutoMutex mutex;
  AutoLock outer(mutex);
  { AutoLock inner(mutex); }
  LockAndUnlockOnAnotherThread(mutex);
}

TEST(AutoMutexTest, StrayUnlockFromAnotherThreadCannotStealIt) {
  AutoMutex mutex;
  mutex.Lock();
  std::thread stray([&mutex] { mutex.Unlock(); });
  stray.join();
  // Still the owner: re-entry passes, and one release frees it for others.
  mutex.Lock();
  mutex.Unlock();
  LockAndUnlockOnAnotherThread(mutex);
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
  const std::string dir = testing::TempDir() + "auto_mutex_runtime";
  ASSERT_EQ(setenv("BIDI_RUNTIME_DIR", dir.c_str(), 1), 0);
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
