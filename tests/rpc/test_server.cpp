// The RPC tests' server process and the helper programs built beside them.
#include "test_server.h"

#include <string>

#include "support/source_tree.h"
#include "support/child_process.h"

namespace bidi::test {

// Launches the RPC test server as a child process and reads its greeting line for readiness and
// the TCP port; waiting and killing then act on that child.
std::string HelperPath(const char* name) {
  return bidi::test::BuildPath("tests/rpc").append(name).string();
}

ServerProcess::ServerProcess(const std::string& name, const std::vector<std::string>& arguments) {
  // The endpoint name must precede the options, as the server reads it from argv[1].
  std::vector<std::string> args{name};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::string line;
  std::optional<platform::Process> started = bidi::test::StartAndHear(HelperPath("rpc_test_server"), args, line);
  if (!started) return;
  process_.emplace(std::move(*started));
  // Without the greeting, process_ stays set, so ok() is false yet Wait and Kill still work.
  if (!line.starts_with("ready ")) return;
  // Skips the six characters of "ready ", so "ready 5123" gives 5123.
  tcp_port_ = static_cast<uint16_t>(std::stoi(line.substr(6)));
  ready_ = true;
}

// -1 means no child was started.
int ServerProcess::Wait() { return process_ ? process_->Wait() : -1; }

void ServerProcess::Kill() {
  if (process_) process_->Kill();
}

}  // namespace bidi::test
