// Helpers of the end-to-end tests: fixtures, a free loopback port, Python
// clients run as processes, polling, and the server's shutdown lines.
#ifndef TESTS_E2E_E2E_SUPPORT_H
#define TESTS_E2E_E2E_SUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace e2e {

std::u16string Wide(const std::string& text);
/// tests/fixtures/\p relative of the source tree.
std::string ReadFixture(const std::string& relative);
/// A loopback TCP port that was free a moment ago; 0 when none was found.
std::uint16_t FreeLoopbackPort();
/// Runs tests/e2e/\p script with Debian's python3, echoing its output; its
/// exit status (-1 when it could not start).
int RunPython(const std::string& script, const std::vector<std::string>& arguments);
/// Polls \p done until it holds (true) or about 60 s passed (false).
bool WaitFor(const std::function<bool()>& done);

/// Reads a server's standard output on a thread of its own, so that the
/// server never blocks on a full pipe, and counts "Request to shutdown"
/// lines (one per closed or run-down connection).
class ShutdownLines {
 public:
  explicit ShutdownLines(platform::Process& server);
  /// Kills the server if it still runs, so that the reader ends.
  ~ShutdownLines();
  ShutdownLines(const ShutdownLines&) = delete;
  ShutdownLines& operator=(const ShutdownLines&) = delete;
  /// The count once the server ended (waits for the end of its output).
  int Count();

 private:
  platform::Process& server_;
  int count_ = 0;
  std::thread reader_;
};

}  // namespace e2e

#endif  // TESTS_E2E_E2E_SUPPORT_H
