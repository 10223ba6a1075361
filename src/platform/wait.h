// Time-outs and wait results shared by the waitable objects of this layer.
//
// A time-out is a std::chrono::milliseconds: zero (or negative) polls without
// blocking, kInfinite waits without limit, anything else is a deadline taken
// once on the steady clock when the wait starts. Finite time-outs longer than
// kLongestTimeout (the longest finite wait of the original host) are cut to it.
#ifndef BIDI_PLATFORM_WAIT_H
#define BIDI_PLATFORM_WAIT_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

using Milliseconds = std::chrono::milliseconds;

/// Waits without a limit (INFINITE).
inline constexpr Milliseconds kInfinite = Milliseconds::max();

/// The longest finite time-out, 0xFFFFFFFE ms (about 49.7 days).
inline constexpr Milliseconds kLongestTimeout = Milliseconds(0xFFFFFFFE);

/// Outcome of a wait.
enum class WaitResult {
  kAcquired,  ///< the object was signalled / the lock is now held
  kTimeout,   ///< the time-out passed first
  kFailed,    ///< the system refused the wait (only objects shared between processes)
};

/// A deadline computed once from a time-out, for loops that wait repeatedly.
class Deadline {
 public:
  explicit Deadline(Milliseconds timeout)
      : infinite_(timeout == kInfinite),
        end_(infinite_ ? std::chrono::steady_clock::time_point::max()
                       : std::chrono::steady_clock::now() +
                             std::clamp(timeout, Milliseconds(0), kLongestTimeout)) {}
  bool infinite() const { return infinite_; }
  std::chrono::steady_clock::time_point end() const { return end_; }
  bool passed() const { return !infinite_ && std::chrono::steady_clock::now() >= end_; }
  /// Time left, zero once passed; kInfinite for an infinite deadline.
  Milliseconds remaining() const {
    if (infinite_) return kInfinite;
    auto left = std::chrono::ceil<Milliseconds>(end_ - std::chrono::steady_clock::now());
    return std::max(left, Milliseconds(0));
  }

 private:
  bool infinite_;
  std::chrono::steady_clock::time_point end_;
};

/// Waits on \p cv (with \p lock held) until \p ready() or the deadline.
/// Returns ready() at the end; spurious wake-ups are absorbed.
template <class Ready>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
               const Deadline& deadline, Ready ready) {
  if (deadline.infinite()) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_until(lock, deadline.end(), ready);
}

}  // namespace platform

#endif  // BIDI_PLATFORM_WAIT_H
