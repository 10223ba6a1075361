// The construction queue lock: arrival-order hand-over and exclusion.
#include "foundation/queue_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "contention.h"

namespace {

using bidi::test::RunContended;

// Waits until the lock word names a node other than \p tail, i.e. the
// thread just started has made its exchange and queued.
QueueLockNode* WaitForNewTail(const QueueLockWord& word, QueueLockNode* tail) {
  QueueLockNode* now;
  while ((now = word.load()) == tail) std::this_thread::yield();
  return now;
}

TEST(QueueLockTest, GrantsWaitersInArrivalOrder) {
  QueueLockWord word{nullptr};
  std::vector<int> order;  // written only by holders of the lock
  QueueLockNode main_node;
  QueueLock::Enter(main_node, word);
  QueueLockNode* tail = &main_node;

  std::vector<std::thread> threads;
  for (int id = 1; id <= 3; ++id) {
    threads.emplace_back([&word, &order, id] {
      QueueLockScope scope(word);
      order.push_back(id);
    });
    tail = WaitForNewTail(word, tail);  // thread `id` has queued before the next starts
  }
  QueueLock::Leave(main_node);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(word.load(), nullptr) << "free once the last holder left";
}

TEST(QueueLockTest, ExcludesAndFreesUnderContention) {
  QueueLockWord word{nullptr};
  long counter = 0;
  RunContended(4, 1000, [&] {
    QueueLockScope scope(word);
    ++counter;
  });
  EXPECT_EQ(counter, 4000);
  EXPECT_EQ(word.load(), nullptr);
}

}  // namespace
