// The tick counter and the sleep of this layer.
#ifndef BIDI_PLATFORM_CLOCK_H
#define BIDI_PLATFORM_CLOCK_H

#include <cstdint>

#include "platform/wait.h"

namespace platform {

/// Milliseconds of CLOCK_MONOTONIC truncated to 32 bits (GetTickCount): the
/// same clock in every process; wraps after about 49.7 days, so compare
/// ticks by unsigned subtraction.
std::uint32_t TickCount();

/// Sleeps for \p interval on the monotonic clock; signals do not shorten it.
/// Zero or negative returns at once; kInfinite is not allowed; longer than
/// kLongestTimeout is cut to it.
void Sleep(Milliseconds interval);

}  // namespace platform

#endif  // BIDI_PLATFORM_CLOCK_H
