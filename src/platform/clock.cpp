// The tick counter and sleeping.
#include "platform/clock.h"

#include <algorithm>
#include <cassert>

#include "platform/unix.h"

namespace platform {

// Reads the monotonic clock, either as a wrapping millisecond count or as the base of an absolute
// sleep deadline.
std::uint32_t TickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

void Sleep(Milliseconds interval) {
  assert(interval != kInfinite && "Sleep needs a finite interval");
  if (interval <= Milliseconds(0)) return;
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  std::int64_t ms = std::min(interval, kLongestTimeout).count();
  until.tv_sec += static_cast<time_t>(ms / 1000);
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // clock_nanosleep rejects a tv_nsec of a full second or more. One carry is enough, as both parts
  // are below a second: 0.7 s plus 1500 ms gives 1 s and 1200000000 ns, then 2 s and 200000000 ns.
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  // An absolute deadline keeps the total right across EINTR restarts.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace platform
