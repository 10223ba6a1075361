// The construction queue lock: a FIFO lock made of one atomic word (the tail
// of a queue of waiters) and two events per waiter. It guards the one-time
// construction of process-wide singletons and a few process-wide maps.
//
// State table (T = calling thread, node N in T's frame):
//   operation      | word null (free)        | word set (held or queued)
//   Enter(N, word) | T holds it; no wait     | N joins the queue's tail; T waits
//                  |                         | without time-out until granted
//   Leave(N)       | (misuse: N must hold)   | no successor: word back to null;
//                  |                         | else the next waiter is granted
// Waiters are granted in the order in which their exchange on the word took
// place. Nothing spins and nothing times out. Not re-entrant: a thread that
// enters a word it already holds waits forever.
// Memory: what the holder wrote before Leave is visible to the next holder.
// A node must stay alive and unmoved from Enter until its Leave returns.
#ifndef BIDI_FOUNDATION_QUEUE_LOCK_H
#define BIDI_FOUNDATION_QUEUE_LOCK_H

#include <atomic>

#include "platform/event.h"

class QueueLockNode;

/// A lock: null when free, else the node of the last thread that entered.
/// Constant-initialised, so it may be a static of any scope.
using QueueLockWord = std::atomic<QueueLockNode*>;

/// One thread's place in a queue lock; lives in the entering function's frame.
class QueueLockNode {
 public:
  QueueLockNode() = default;
  QueueLockNode(const QueueLockNode&) = delete;
  QueueLockNode& operator=(const QueueLockNode&) = delete;

 private:
  friend class QueueLock;

  QueueLockWord* word_ = nullptr;
  std::atomic<QueueLockNode*> next_{nullptr};  // set by the successor, then link_
  // Signalled by the predecessor when it hands the lock over.
  platform::Event grant_{platform::ResetPolicy::kAutomatic, platform::InitialState::kNotSignaled};
  // Signalled by the successor once it has stored itself in next_.
  platform::Event link_{platform::ResetPolicy::kManual, platform::InitialState::kNotSignaled};
};

/// Enter and Leave of the queue lock (see the table above).
class QueueLock {
 public:
  /// Takes the lock \p word for the thread owning \p node; waits while others
  /// hold it or queue before this thread.
  static void Enter(QueueLockNode& node, QueueLockWord& word);
  /// Releases the lock taken with \p node, handing it to the next waiter.
  static void Leave(QueueLockNode& node);
};

/// Holds a queue lock for the lifetime of the object.
class QueueLockScope {
 public:
  explicit QueueLockScope(QueueLockWord& word) { QueueLock::Enter(node_, word); }
  ~QueueLockScope() { QueueLock::Leave(node_); }
  QueueLockScope(const QueueLockScope&) = delete;
  QueueLockScope& operator=(const QueueLockScope&) = delete;

 private:
  QueueLockNode node_;
};

#endif  // BIDI_FOUNDATION_QUEUE_LOCK_H
