// A connection's background operations: the operation list, the worker
// thread that runs a pass for the first pending operation, and the rules by
// which callers queue, wait and remove.
#include "connection/operation_queue.h"

#include <utility>

void OperationQueue::Request(std::uint32_t mask) {
  AutoLock lock(lock_);
  QueueLocked(mask);
  StartWorkerLocked();
}

void OperationQueue::Queue(std::uint32_t mask) {
  AutoLock lock(lock_);
  QueueLocked(mask);
}

void OperationQueue::QueueLocked(std::uint32_t mask) {
  if (mask != 0) {
    // Finished operations are only there for a waiter to collect; a client
    // that keeps requesting a data set that cannot be fetched and never waits
    // would otherwise grow the list without end. A waiter already holding
    // one keeps it alive.
    std::erase_if(operations_, [](const auto& operation) { return !operation || operation->IsFinished(); });
    operations_.push_back(std::make_shared<CBiDiOperation>(mask));
  }
  wake_.Set();
}

void OperationQueue::StartWorkerLocked() {
  if (worker_active_) return;
  // A worker that ended takes no lock on its way out: joining it here waits
  // for nothing but its return.
  worker_.reset();
  auto started = platform::Thread::Start("device operations", [this] { return RunWorker(); });
  if (started) {
    worker_ = std::move(started).value();
    worker_active_ = true;
    return;
  }
  // Nobody would ever finish them: let their waiters see the bits missing.
  for (const auto& operation : operations_) operation->Finish();
}

std::size_t OperationQueue::Listed() {
  AutoLock lock(lock_);
  return operations_.size();
}

std::shared_ptr<CBiDiOperation> OperationQueue::First(bool pending_only) const {
  for (const auto& operation : operations_)
    if (operation && (!pending_only || !operation->IsFinished())) return operation;
  return nullptr;
}

std::uint32_t OperationQueue::RunWorker() {
  for (bool lingered = false;;) {
    std::uint32_t pass_mask = 0;
    {
      AutoLock lock(lock_);
      if (auto operation = First(true)) pass_mask = operation->Mask();
      // Decided under the lock, so that a request either finds the worker
      // active and is run by it, or starts another.
      if (pass_mask == 0 && (lingered || stop_)) {
        worker_active_ = false;
        return 0;
      }
    }
    if (pass_mask == 0) {
      lingered = wake_.Wait(linger_) == platform::WaitResult::kTimeout;
      continue;
    }
    lingered = false;
    pass_(pass_mask);
    AutoLock lock(lock_);
    for (const auto& operation : operations_)
      if (operation && operation->LiesWithin(pass_mask)) operation->Finish();
  }
}

int OperationQueue::WaitUntil(const std::function<bool()>& done) {
  if (done && done()) return 1;
  for (;;) {
    std::shared_ptr<CBiDiOperation> operation;
    {
      AutoLock lock(lock_);
      operation = First(false);
    }
    // Another waiter may have collected the very operation that fetched
    // what this one waits for: look once more before reporting failure.
    if (!operation) return done && done() ? 1 : 0;
    operation->WaitFinished();
    Remove(operation->Mask());
    if (done && done()) return 1;
  }
}

void OperationQueue::Remove(std::uint32_t mask) {
  AutoLock lock(lock_);
  std::erase_if(operations_, [mask](const std::shared_ptr<CBiDiOperation>& operation) {
    if (!operation) return true;
    if (!operation->LiesWithin(mask)) return false;
    operation->Finish();
    return true;
  });
}

void OperationQueue::JoinEndedWorker() {
  std::unique_ptr<platform::Thread> ended;
  {
    AutoLock lock(lock_);
    if (!worker_active_) ended = std::move(worker_);
  }
  // It decided to end under the lock: joining waits only for its return.
  ended.reset();
}

void OperationQueue::Stop(std::uint32_t dropped) {
  if (dropped != 0) Remove(dropped);
  std::unique_ptr<platform::Thread> worker;
  {
    AutoLock lock(lock_);
    stop_ = 1;
    wake_.Set();
    worker = std::move(worker_);
  }
  // The worker runs what is left, sees the stop flag and ends; it needs the
  // lock to get there, so it is joined outside.
  if (worker) (void)worker->Join();
}
