// Test fixture support: runs rpc_test_server in a child process with its
// own runtime directory.
#ifndef BIDI_TESTS_RPC_TEST_SERVER_H
#define BIDI_TESTS_RPC_TEST_SERVER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace rpc_test {

/// A fresh private runtime directory under /tmp (the caller removes it),
/// also set as BIDI_RUNTIME_DIR here (children inherit it).
std::string UseFreshRuntimeDir();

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

}  // namespace rpc_test

#endif
