// A connection's background operations: the operation list, the worker
// thread that runs the data-set table for the first pending operation, and
// the rules by which callers queue, wait and remove.
#include <memory>
#include <utility>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/data_sets.h"

// Bits of the data sets a stopping worker drops from its list; requests for a
// VP list are still run.
static constexpr std::uint32_t kDroppedWhenStopping =
    kDataSetConnection | kDataSetFeatures | kDataSetEMailNotify | kDataSetDefaults;

void CBiDiConnection::RequestData(std::uint32_t mask) {
  if (mask == 0) return;
  {
    AutoLock lock(lock_);
    if ((fetched_mask_ & mask) != 0) return;
  }
  QueueOperation(mask);
  StartWorker();
}

void CBiDiConnection::QueueOperation(std::uint32_t mask) {
  AutoLock lock(lock_);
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

void CBiDiConnection::StartWorker() {
  AutoLock lock(lock_);
  if (worker_ && worker_->IsRunning()) return;
  // A worker that ended has returned: destroying its object joins at once.
  worker_.reset();
  auto started = platform::Thread::Start("device operations", [this] { return RunWorker(); });
  if (started) {
    worker_ = std::move(started).value();
    return;
  }
  // Nobody would ever finish them: let their waiters see the bits missing.
  for (const auto& operation : operations_) operation->Finish();
}

std::size_t CBiDiConnection::ListedOperations() {
  AutoLock lock(lock_);
  return operations_.size();
}

std::shared_ptr<CBiDiOperation> CBiDiConnection::FirstOperation(bool pending_only) const {
  for (const auto& operation : operations_)
    if (operation && (!pending_only || !operation->IsFinished())) return operation;
  return nullptr;
}

std::uint32_t CBiDiConnection::RunWorker() {
  for (;;) {
    std::uint32_t pass_mask = 0;
    {
      AutoLock lock(lock_);
      if (auto operation = FirstOperation(true)) pass_mask = operation->Mask();
      if (pass_mask == 0 && stop_) return 0;
    }
    if (pass_mask == 0) {
      (void)wake_.Wait(platform::kInfinite);
      continue;
    }
    RunPass(pass_mask);
    AutoLock lock(lock_);
    for (const auto& operation : operations_)
      if (operation && operation->LiesWithin(pass_mask)) operation->Finish();
  }
}

void CBiDiConnection::RunPass(std::uint32_t pass_mask) {
  std::uint32_t fetched;
  {
    AutoLock lock(lock_);
    fetched = fetched_mask_;
  }
  // The fetched mask is read once per pass: a pass asking for both VP bits,
  // neither fetched, runs the VP routine for each of them.
  for (const DataSetRow& row : DataSetTable()) {
    if ((pass_mask & row.bit) == 0 || (fetched & row.bit) != 0) continue;
    try {
      (void)row.fetch(host_, *this);
    } catch (...) {
      // Out of memory inside a fetch: the data set stays unfetched, and the
      // pass still ends so that its waiters wake.
    }
  }
}

int CBiDiConnection::WaitForData(std::uint32_t mask) {
  if (mask != 0) {
    AutoLock lock(lock_);
    if (AllFetched(mask)) return 1;
  }
  for (;;) {
    std::shared_ptr<CBiDiOperation> operation;
    {
      AutoLock lock(lock_);
      operation = FirstOperation(false);
    }
    if (!operation) return 0;
    operation->WaitFinished();
    RemoveOperations(operation->Mask());
    if (mask == 0) continue;
    AutoLock lock(lock_);
    if (AllFetched(mask)) return 1;
  }
}

void CBiDiConnection::RemoveOperations(std::uint32_t mask) {
  AutoLock lock(lock_);
  std::erase_if(operations_, [mask](const std::shared_ptr<CBiDiOperation>& operation) {
    if (!operation) return true;
    if (!operation->LiesWithin(mask)) return false;
    operation->Finish();
    return true;
  });
}

void CBiDiConnection::DrainOperations() {
  bool reset_state;
  {
    AutoLock lock(lock_);
    reset_state = state_ == kStateConnected || state_ == kStateConnectFailed;
  }
  // Mask 0: waits for every listed operation, removing each.
  (void)WaitForData(0);
  if (!reset_state) return;
  AutoLock lock(lock_);
  state_ = kStateNotConnected;
}

void CBiDiConnection::StopWorker() {
  RemoveOperations(kDroppedWhenStopping);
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
