// CBiDiOperation: one queued request for the data sets of a mask. The
// connection's worker finishes it once a pass has covered every bit of the
// mask, whether or not the fetches succeeded; waiters then look at the
// fetched mask to learn the outcome.
#ifndef BIDI_CONNECTION_BIDI_OPERATION_H
#define BIDI_CONNECTION_BIDI_OPERATION_H

#include <cstdint>

#include "platform/event.h"

/// Pending until Finish; finished for good afterwards. Shared between the
/// connection's list and its waiters (std::shared_ptr), so a waiter may keep
/// waiting on an operation that another thread removed from the list.
/// Thread-safe.
class CBiDiOperation {
 public:
  explicit CBiDiOperation(std::uint32_t mask) : mask_(mask) {}
  ~CBiDiOperation() = default;
  CBiDiOperation(const CBiDiOperation&) = delete;
  CBiDiOperation& operator=(const CBiDiOperation&) = delete;

  /// The data-set bits requested.
  std::uint32_t Mask() const { return mask_; }
  /// True once finished; never blocks.
  bool IsFinished() { return done_.Wait(platform::Milliseconds(0)) == platform::WaitResult::kAcquired; }
  /// Finishes the operation and wakes every waiter.
  void Finish() { done_.Set(); }
  /// Blocks until the operation is finished.
  void WaitFinished() { (void)done_.Wait(platform::kInfinite); }
  /// True when every bit of the mask is in \p bits.
  bool LiesWithin(std::uint32_t bits) const { return (mask_ & ~bits) == 0; }

 private:
  const std::uint32_t mask_;
  platform::Event done_{platform::ResetPolicy::kManual, platform::InitialState::kNotSignaled};
};

#endif  // BIDI_CONNECTION_BIDI_OPERATION_H
