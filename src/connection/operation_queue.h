// OperationQueue: a connection's listed requests for data sets and the
// worker thread that runs them. The worker takes the first pending
// operation, runs one pass for its mask (the pass callback, outside the
// lock) and then finishes every listed operation that pass covered. With
// nothing pending for a while it ends, and the next request starts another,
// so that an idle connection holds no thread. Thread-safe; its lock is taken alone, never with another one held.
#ifndef BIDI_CONNECTION_OPERATION_QUEUE_H
#define BIDI_CONNECTION_OPERATION_QUEUE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "connection/bidi_operation.h"
#include "foundation/auto_mutex.h"
#include "platform/event.h"
#include "platform/thread.h"

class OperationQueue {
 public:
  /// How long a worker with nothing to do waits for the next request before
  /// it ends: an idle connection then holds no thread (stack and
  /// thread-local caches), while a burst of requests still reuses one.
  static constexpr platform::Milliseconds kWorkerLinger{1000};

  /// What the worker runs for a pass over the data sets of a mask.
  using Pass = std::function<void(std::uint32_t pass_mask)>;

  /// \param [in] linger how long an idle worker waits for a request
  ///   before it ends
  explicit OperationQueue(Pass pass, platform::Milliseconds linger = kWorkerLinger)
      : pass_(std::move(pass)), linger_(linger) {}
  /// Stops the worker (dropping nothing).
  ~OperationQueue() { Stop(0); }
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  /// Lists an operation for a non-zero \p mask, dropping the finished ones,
  /// and starts the worker unless it runs, all under one hold of the lock.
  void Request(std::uint32_t mask) EXCLUDES(lock_);
  /// Lists an operation for a non-zero \p mask, dropping the finished ones,
  /// then wakes a lingering worker (also for mask 0). Does not start the
  /// worker.
  void Queue(std::uint32_t mask) EXCLUDES(lock_);
  /// 1 at once when \p done is true. Otherwise waits for the listed
  /// operations in turn, removing each one waited for, until \p done is
  /// true (1) or the list is empty (1 if \p done is true by then, else 0).
  /// A null \p done waits for the list to empty and gives 0.
  int WaitUntil(const std::function<bool()>& done) EXCLUDES(lock_);
  /// Removes every operation whose mask lies within \p mask. A removed
  /// operation that is still pending is finished, so nobody waits for it in
  /// vain.
  void Remove(std::uint32_t mask) EXCLUDES(lock_);
  /// Ends the worker: pending operations within \p dropped are removed,
  /// the others still run. Waits for the thread; a later request starts
  /// another.
  void Stop(std::uint32_t dropped) EXCLUDES(lock_);
  /// Joins a worker that ended for want of work, so that its stack goes back
  /// now rather than at the next request or the close.
  void JoinEndedWorker() EXCLUDES(lock_);
  /// Number of listed operations, pending or finished.
  std::size_t Listed() EXCLUDES(lock_);

 private:
  void QueueLocked(std::uint32_t mask) REQUIRES(lock_);
  /// Starts the worker unless it runs; without a thread, finishes the
  /// pending operations so that nobody waits for them in vain.
  void StartWorkerLocked() REQUIRES(lock_);
  /// The first listed operation, pending only if \p pending_only; null for none.
  std::shared_ptr<CBiDiOperation> First(bool pending_only) const REQUIRES(lock_);
  /// Body of the worker thread.
  std::uint32_t RunWorker() EXCLUDES(lock_);

  const Pass pass_;
  const platform::Milliseconds linger_;
  AutoMutex lock_;
  std::vector<std::shared_ptr<CBiDiOperation>> operations_ GUARDED_BY(lock_);
  std::unique_ptr<platform::Thread> worker_ GUARDED_BY(lock_);
  // True from the worker's start until it decides to end.
  bool worker_active_ GUARDED_BY(lock_) = false;
  platform::Event wake_{platform::ResetPolicy::kAutomatic, platform::InitialState::kNotSignaled};
  int stop_ GUARDED_BY(lock_) = 0;
};

#endif  // BIDI_CONNECTION_OPERATION_QUEUE_H
