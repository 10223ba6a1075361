// One-time construction of singletons: once under contention, retry after
// a failed construction, destruction at exit.
#include "foundation/one_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <new>
#include <thread>
#include <vector>

namespace {

// Checks OneTime, which builds one instance per type and tag on the first Get and returns that
// same pointer later. This counter is raised by every Counted built, whatever its tag, and the
// instances live until the process exits. The contention test expects a count of exactly 1, so it
// has to run before the tag test, which builds two more.
std::atomic<int> constructions{0};

struct Counted {
  explicit Counted(int v) : value(v) { constructions.fetch_add(1); }
  int value;
};

int failures_left = 1;  // touched only under the singleton's lock

struct FailsOnce {
  FailsOnce() {
    // The first construction finds 1 and throws, leaving 0; the second finds 0 and succeeds.
    if (failures_left-- > 0) throw std::bad_alloc();
  }
};

// Empty types that serve only to make distinct OneTime instantiations.
struct TagA {};
struct TagB {};

}  // namespace

TEST(OneTimeTest, ConstructsOnceUnderContention) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<Counted*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Holds every thread until all eight have arrived, so that their first calls to Get overlap.
      start.arrive_and_wait();
      seen[t] = OneTime<Counted>::Get(t + 100);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(constructions.load(), 1);
  for (Counted* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_GE(seen[0]->value, 100) << "built from the first caller's arguments";
  EXPECT_EQ(OneTime<Counted>::Get(7)->value, seen[0]->value) << "later arguments are ignored";
}

TEST(OneTimeTest, TagsGiveSeparateInstances) {
  Counted* a = OneTime<Counted, TagA>::Get(1);
  Counted* b = OneTime<Counted, TagB>::Get(2);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->value, 1);
  EXPECT_EQ(b->value, 2);
}

TEST(OneTimeTest, FailedConstructionIsRetried) {
  EXPECT_THROW(OneTime<FailsOnce>::Get(), std::bad_alloc);
  EXPECT_NE(OneTime<FailsOnce>::Get(), nullptr);
}

TEST(OneTimeDeathTest, DestroyedByTheExitHandlers) {
  struct Noisy {
    ~Noisy() { fputs("destroyed at exit\n", stderr); }
  };
  // This style runs the test binary anew for the child instead of continuing in a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OneTime<Noisy>::Get();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "destroyed at exit");
}
