// The server's watchdog: sweeps closed connections at a fixed interval and
// stops the RPC listener once the server has been idle long enough with no
// client holding the share block's client count.
#ifndef BIDI_SERVER_WATCHDOG_H
#define BIDI_SERVER_WATCHDOG_H

#include <cstdint>

#include "rpc/server.h"
#include "server/bidi_server.h"

struct WatchdogIntervals {
  std::uint32_t sweep_ms = 15000;  ///< between sweeps
  std::uint32_t idle_ms = 60000;   ///< since the reference tick, before stopping

  /// The defaults, each replaced by BIDI_TEST_SWEEP_MS / BIDI_TEST_IDLE_MS
  /// when that holds a decimal number from 1 to the default (test aid: it
  /// can only shorten an interval).
  static WatchdogIntervals FromEnvironment();
};

/// The watchdog thread's body: sleeps, sweeps, and ends after it stopped
/// \p listener and unregistered its interfaces. A failed stop keeps it
/// sweeping and testing idleness.
std::uint32_t RunWatchdog(CBiDiServer& server, rpc::Server& listener,
                          const WatchdogIntervals& intervals);

#endif  // BIDI_SERVER_WATCHDOG_H
