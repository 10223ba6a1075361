// Test harness for the server process: a scratch directory holding a private
// runtime directory, copies of device libraries and the simulator's
// configuration; bidi-server children started in it; and a client of their
// IBiDiServer endpoint.
#ifndef TESTS_SERVER_SERVER_PROCESS_H
#define TESTS_SERVER_SERVER_PROCESS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/message.h"
#include "platform/process.h"
#include "rpc/client.h"
#include "support/scratch_dir.h"

namespace bidi::test {

/// Endpoint of a server for a library named libvxsim.*.
inline constexpr char kSimEndpoint[] = "libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}";

class ServerScratch {
 public:
  /// Makes the scratch and runtime directories and points this process's
  /// BIDI_RUNTIME_DIR at the latter.
  ServerScratch();

  const std::string& dir() const { return dir_; }
  /// Writes \p text to dir()/\p name and returns the path.
  std::string WriteFile(const std::string& name, const std::string& text) const;
  /// Copies the source tree's \p fixture (e.g. "tests/fixtures/sim/printer.ppd")
  /// to dir()/\p name and returns the path.
  std::string CopyFixture(const std::string& fixture, const std::string& name) const;
  /// Copies libvxsim.so to dir()/\p relative (directories made) and returns the path.
  std::string CopySim(const std::string& relative) const;
  /// The simulator's configuration for children, with "log" added.
  void UseConfig(const std::string& text);
  /// Lines of the simulator's call log that start with \p entry.
  int CallsOf(const std::string& entry) const;
  /// The entry-point names of the simulator's call log, in call order.
  std::vector<std::string> CallLog() const;

  /// The environment of server children: the runtime directory, the
  /// simulator's configuration and the watchdog intervals \p sweep_ms and
  /// \p idle_ms (shortened for tests).
  std::vector<std::pair<std::string, std::string>> ServerEnvironment(
      std::uint32_t sweep_ms = 50, std::uint32_t idle_ms = 60000) const;

  /// Starts bidi-server with \p arguments and ServerEnvironment(\p sweep_ms,
  /// \p idle_ms); stdout is piped.
  platform::Process Start(const std::vector<std::string>& arguments, std::uint32_t sweep_ms = 50,
                          std::uint32_t idle_ms = 60000) const;

 private:
  bidi::test::ScratchDir scratch_;
  std::string dir_;  // scratch_'s path ending in '/'
  std::string config_;
};

/// Waits up to 20 s until no server of \p library is counted in its share
/// block; servers that clients started on demand are no children of ours.
/// False when one still runs.
bool WaitForServersToEnd(const std::string& library);

/// A client of one server's endpoint.
class BiDiCaller {
 public:
  explicit BiDiCaller(const std::string& endpoint = kSimEndpoint);
  /// Calls \p op; kOk with \p out filled, or the call's failure.
  rpc::Status Call(bidi_interface::Op op, const bidi_interface::Message& in,
                   bidi_interface::Message& out);
  /// Retries a harmless call until the server answers (at most ~10 s).
  bool WaitUntilServing();
  /// BiDiOpen; the handle (null on failure).
  rpc::ContextHandle Open(const std::u16string& path, const std::u16string& address,
                          const std::u16string& vp = u"");
  /// A procedure taking the handle and \p strings and returning a long; -1
  /// when the call itself failed.
  int LongCall(bidi_interface::Op op, const rpc::ContextHandle& handle,
               std::vector<std::u16string> strings = {}, std::vector<std::int32_t> longs = {});
  void Disconnect() { client_.Disconnect(); }

 private:
  rpc::Client client_;
};

}  // namespace bidi::test

#endif  // TESTS_SERVER_SERVER_PROCESS_H
