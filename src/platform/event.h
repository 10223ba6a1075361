// Event: a manual- or auto-reset event with the wake rules of a Windows event
// (CreateEventW).
//
// State table:
//   operation      | not signalled                  | signalled
//   Set()          | signalled; manual: wakes all   | unchanged
//                  | waiters, auto: wakes one and   |
//                  | returns to not signalled       |
//   Reset()        | unchanged                      | not signalled
//   Wait(timeout)  | blocks up to timeout; kTimeout | kAcquired; an auto-reset
//                  | when it passes                 | event becomes not signalled
// A zero or negative time-out only polls; kInfinite never times out.
// Left out on purpose: PulseEvent and waiting on several events at once.
// Memory: what a thread wrote before Set() is visible to a waiter whose Wait
// returns kAcquired because of it. Destroy only when nobody waits.
#ifndef BIDI_PLATFORM_EVENT_H
#define BIDI_PLATFORM_EVENT_H

#include <condition_variable>
#include <mutex>

#include "platform/wait.h"

namespace platform {

/// Whether a satisfied wait clears the event (auto) or not (manual).
enum class ResetPolicy { kManual, kAutomatic };
/// Signal state at construction.
enum class InitialState { kNotSignaled, kSignaled };

class Event {
 public:
  Event(ResetPolicy policy, InitialState initial)
      : manual_(policy == ResetPolicy::kManual), signaled_(initial == InitialState::kSignaled) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Signals the event (see the table).
  void Set();
  /// Makes the event not signalled.
  void Reset();
  /// Waits until signalled; kTimeout when \p timeout passed first.
  [[nodiscard]] WaitResult Wait(Milliseconds timeout = kInfinite);

 private:
  const bool manual_;
  std::mutex mutex_;
  std::condition_variable signal_;
  bool signaled_;  // guarded by mutex_
};

}  // namespace platform

#endif  // BIDI_PLATFORM_EVENT_H
