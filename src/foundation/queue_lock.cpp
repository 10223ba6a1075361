// Hand-over of the queue lock. A waiter blocks only on its own grant event;
// a leaving holder waits only for its successor to finish linking itself in,
// which the successor does right after its exchange on the word.
#include "foundation/queue_lock.h"

void QueueLock::Enter(QueueLockNode& node, QueueLockWord& word) {
  node.word_ = &word;
  node.next_.store(nullptr, std::memory_order_relaxed);
  QueueLockNode* predecessor = word.exchange(&node, std::memory_order_acq_rel);
  if (predecessor == nullptr) return;
  predecessor->next_.store(&node, std::memory_order_release);
  predecessor->link_.Set();
  (void)node.grant_.Wait();
}

void QueueLock::Leave(QueueLockNode& node) {
  QueueLockNode* expected = &node;
  if (node.word_->compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return;
  // Someone has exchanged in behind us; wait until it has linked itself.
  (void)node.link_.Wait();
  QueueLockNode* successor = node.next_.load(std::memory_order_acquire);
  // The successor's frame may end as soon as it is granted: touch it no more.
  successor->grant_.Set();
}
