// Syncher<T>: inert holders, turn-taking users, ownership, the global holder.
#include "foundation/syncher.h"

#include <gtest/gtest.h>

#include <thread>

#include "contention.h"

namespace {

using bidi::test::RunContended;

// Exercises Syncher<T>, which owns one heap object and lends it to one thread at a time: Get waits
// for the turn and returns the object, Release gives the turn up. Destroying the holder destroys
// the object.
struct Base {
  virtual ~Base() = default;
};

// The destructor writes through the pointer, so the flag has to outlive the object.
struct Tracked : Base {
  explicit Tracked(bool* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { *destroyed_ = true; }
  bool* destroyed_;
  long counter = 0;
};

struct Manager {
  explicit Manager(int v) : value(v) {}
  int value;
};

}  // namespace

TEST(SyncherTest, InertWithoutAnInstance) {
  Syncher<Manager> holder(nullptr);
  EXPECT_EQ(holder.Get(), nullptr);
  holder.Release();  // does nothing
  EXPECT_EQ(holder.Instance(), nullptr);
}

TEST(SyncherTest, UsersTakeTurnsAndTheHolderOwnsTheObject) {
  bool destroyed = false;
  {
    Syncher<Tracked> holder(new Tracked(&destroyed));
    RunContended(4, 1000, [&holder] {
      Tracked* object = holder.Get();
      // A plain long: without turn-taking, increments would get lost and the total fall short of 4
      // * 1000.
      ++object->counter;
      holder.Release();
    });
    EXPECT_EQ(holder.Instance()->counter, 4000);
  }
  EXPECT_TRUE(destroyed);
}

TEST(SyncherTest, ReleaseFreesTheObjectForOtherThreads) {
  Syncher<Manager> holder(new Manager(1));
  ASSERT_NE(holder.Get(), nullptr);
  ASSERT_NE(holder.Get(), nullptr) << "a second Get on the same thread does not wait";
  // One Release ends both Gets; if holds were counted, the other thread would wait forever and
  // join would hang.
  holder.Release();
  std::thread other([&holder] {
    EXPECT_EQ(holder.Get()->value, 1);
    holder.Release();
  });
  other.join();
}

TEST(SyncherTest, GlobalHolderIsBuiltOnce) {
  Syncher<Manager>* first = Syncher<Manager>::Global(5);
  // The holder exists already, so the 9 is ignored and the value stays 5.
  Syncher<Manager>* second = Syncher<Manager>::Global(9);
  EXPECT_EQ(first, second);
  ASSERT_NE(first->Instance(), nullptr);
  EXPECT_EQ(first->Instance()->value, 5);
}
