// Test fixture support: runs rpc_test_server in a child process with its
// own runtime directory.
#ifndef BIDI_TESTS_RPC_TEST_SERVER_H
#define BIDI_TESTS_RPC_TEST_SERVER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch_dir.h"

namespace bidi::test {

/// A fresh private runtime directory, removed with the object and set as
/// BIDI_RUNTIME_DIR here (children inherit it). Right in the temporary
/// directory, so that another user can be let in to test the peer check.
class FreshRuntimeDir {
 public:
  FreshRuntimeDir() { scratch_.UseAsRuntimeDir(); }
  std::string path() const { return scratch_.path().string(); }

 private:
  bidi::test::ScratchDir scratch_{"bidi-rpc-test"};
};

/// The path of a helper executable built beside the tests.
std::string HelperPath(const char* name);

/// A running rpc_test_server.
class ServerProcess {
 public:
  /// Starts the server on endpoint \p name with \p arguments; waits for
  /// "ready". Check ok() after.
  ServerProcess(const std::string& name, const std::vector<std::string>& arguments = {});
  bool ok() const { return process_.has_value() && ready_; }
  uint16_t tcp_port() const { return tcp_port_; }
  /// Waits for the exit; its status.
  int Wait();
  void Kill();

 private:
  std::optional<platform::Process> process_;
  bool ready_ = false;
  uint16_t tcp_port_ = 0;
};

}  // namespace bidi::test

#endif
