// Helpers of the end-to-end tests: a free loopback port, Python
// clients run as processes, polling, and a server child the test stops.
#ifndef TESTS_E2E_E2E_SUPPORT_H
#define TESTS_E2E_E2E_SUPPORT_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "interface/bidi_share.h"
#include "interface/instance_names.h"
#include "server_process.h"
#include "support/scratch_dir.h"

namespace bidi::test {

using bidi::test::Wide;
/// A loopback TCP port that was free a moment ago; 0 when none was found.
std::uint16_t FreeLoopbackPort();
/// Runs tests/e2e/\p script with Debian's python3, echoing its output; its
/// exit status (-1 when it could not start).
int RunPython(const std::string& script, const std::vector<std::string>& arguments);
/// Polls \p done until it holds (true) or about 60 s passed (false).
bool WaitFor(const std::function<bool()>& done);

/// A bidi-server child on a private copy of the simulator in \p scratch,
/// which the test keeps from stopping on idleness (by holding a client count
/// in the share block) until Stop. Its standard output is read on a thread of
/// its own, so that the server never blocks on a full pipe, and its
/// "Request to shutdown" lines (one per closed or run-down connection) are
/// counted.
class HeldServer {
 public:
  /// Starts the server and waits until it serves; with \p tcp_port it also
  /// listens on that loopback port.
  explicit HeldServer(bidi::test::ServerScratch& scratch, std::uint16_t tcp_port = 0);
  /// Kills the server if it still runs.
  ~HeldServer();
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  bool serving() const { return serving_; }
  int pid() const { return process_->id(); }
  /// SIGKILLs the server, waits for it and lowers the client count held for it.
  void Kill();
  const std::string& library() const { return library_; }
  /// Shutdown lines read so far.
  int Shutdowns() const { return shutdowns_; }
  /// Whether every device connected so far is disconnected again, polling
  /// for a while (the watchdog's sweep disconnects closed connections).
  bool AllDisconnected() const;
  /// Lets the server stop on idleness; its exit status (0 also means no
  /// leak was found at exit in sanitizer builds).
  int Stop();

 private:
  bidi::test::ServerScratch& scratch_;
  std::string library_;
  std::unique_ptr<CBiDiShare> share_;
  std::optional<platform::Process> process_;
  bool serving_ = false;
  std::atomic<int> shutdowns_{0};
  std::thread reader_;
};

}  // namespace bidi::test

#endif  // TESTS_E2E_E2E_SUPPORT_H
