#include "test_server.h"

#include <cstdlib>
#include <string>


namespace rpc_test {

std::string UseFreshRuntimeDir() {
  // Under /tmp so that another user can be let in to test the peer check.
  std::string dir = "/tmp/bidi-rpc-test-XXXXXX";
  // mkdtemp makes it 0700, as the runtime directory must be.
  std::vector<char> buffer(dir.begin(), dir.end());
  buffer.push_back('\0');
  std::string made = ::mkdtemp(buffer.data()) ? buffer.data() : "";
  ::setenv("BIDI_RUNTIME_DIR", made.c_str(), 1);
  return made;
}

std::string HelperPath(const char* name) {
  const char* binary = std::getenv("BIDI_BINARY_DIR");
  return std::string(binary ? binary : ".") + "/tests/rpc/" + name;
}

ServerProcess::ServerProcess(const std::string& name, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{name};
  args.insert(args.end(), arguments.begin(), arguments.end());
  platform::SpawnOptions options;
  options.pipe_stdout = true;
  auto process = platform::Process::Spawn(HelperPath("rpc_test_server"), args, options);
  if (!process) return;
  process_.emplace(std::move(*process));
  auto line = process_->ReadLine();
  if (!line || line->rfind("ready ", 0) != 0) return;
  tcp_port_ = static_cast<uint16_t>(std::stoi(line->substr(6)));
  ready_ = true;
}

int ServerProcess::Wait() { return process_ ? process_->Wait() : -1; }

void ServerProcess::Kill() {
  if (process_) process_->Kill();
}

}  // namespace rpc_test
