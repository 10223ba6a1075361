// The one way the system sleeps: polling loops (thread exit, watchdog).
#ifndef BIDI_FOUNDATION_SLEEP_INTERVAL_H
#define BIDI_FOUNDATION_SLEEP_INTERVAL_H

#include <cstdint>

/// Sleeps \p milliseconds on the monotonic clock; signals do not cut it short.
/// 0 returns at once. Safe on any thread.
void SleepInterval(std::uint32_t milliseconds);

#endif  // BIDI_FOUNDATION_SLEEP_INTERVAL_H
