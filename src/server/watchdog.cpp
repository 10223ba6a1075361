// The watchdog thread and its test-shortened intervals.
#include "server/watchdog.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "foundation/sleep_interval.h"

// A decimal number from 1 to \p ceiling in the variable \p name, else \p ceiling.
static std::uint32_t ShortenedInterval(const char* name, std::uint32_t ceiling) {
  const char* text = std::getenv(name);
  if (text == nullptr) return ceiling;
  std::uint32_t value = 0;
  const char* end = text + std::strlen(text);
  auto [last, error] = std::from_chars(text, end, value);
  // Text like "500ms" fails on last != end, empty or signed text on error, and 0 or a number above
  // the ceiling on its value; "500" passes under a ceiling of 15000.
  if (error != std::errc() || last != end || value == 0 || value > ceiling) return ceiling;
  return value;
}

WatchdogIntervals WatchdogIntervals::FromEnvironment() {
  WatchdogIntervals defaults;
  return {ShortenedInterval("BIDI_TEST_SWEEP_MS", defaults.sweep_ms),
          ShortenedInterval("BIDI_TEST_IDLE_MS", defaults.idle_ms)};
}

std::uint32_t RunWatchdog(CBiDiServer& server, rpc::Server& listener,
                          const WatchdogIntervals& intervals) {
  SleepInterval(intervals.sweep_ms);
  for (;;) {
    server.SweepConnections();
    // Idleness is tested once per sweep, so with the defaults the stop can come some 15 seconds
    // after the 60 have passed. The left operand goes first so that a busy server's listener is
    // never stopped.
    if (server.IsIdle(intervals.idle_ms) && listener.StopListening() == rpc::Status::kOk) {
      (void)listener.UnregisterInterface();
      return 0;
    }
    SleepInterval(intervals.sweep_ms);
  }
}
