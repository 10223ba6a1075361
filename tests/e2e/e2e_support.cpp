// Helpers of the end-to-end tests.
#include "e2e_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/socket.h"
#include "support/source_tree.h"
#include "support/child_process.h"

namespace bidi::test {


// Gives tests a port, a script runner, polling and a server child whose lifetime hangs on a client
// count in the share block. HeldServer raises that count before the child starts, and Stop or Kill
// lowers it. A reader thread drains the child's output until it ends, so each way out ends the
// process first and joins the thread after.
std::uint16_t FreeLoopbackPort() {
  auto listener = platform::ListenTcpLoopback(0);
  if (!listener) return 0;
  auto port = platform::LocalPort(listener->get());
  return port ? *port : 0;
}

int RunPython(const std::string& script, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{bidi::test::SourcePath("tests/e2e/" + script).string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return bidi::test::RunEchoed("/usr/bin/python3", args, script);
}

bool WaitFor(const std::function<bool()>& done) {
  // 6000 rounds of 10 ms make about 60 s; the check after the loop covers the last sleep.
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

HeldServer::HeldServer(bidi::test::ServerScratch& scratch, std::uint16_t tcp_port)
    : scratch_(scratch), library_(scratch.CopySim("libvxsim.so")) {
  share_ = std::make_unique<CBiDiShare>(kBiDiShareMappingGuid, Wide(library_).c_str());
  share_->IncrementClientCount();
  // The child inherits the variable; ServerScratch sets the others.
  if (tcp_port != 0) setenv("BIDI_TCP_PORT", std::to_string(tcp_port).c_str(), 1);
  process_.emplace(scratch_.Start({library_}, 20, 200));
  // Cleared once the child has its copy, so later children don't inherit the port.
  unsetenv("BIDI_TCP_PORT");
  reader_ = std::thread([this] {
    while (auto line = process_->ReadLine())
      if (*line == "Request to shutdown") ++shutdowns_;
  });
  serving_ = bidi::test::BiDiCaller().WaitUntilServing();
}

HeldServer::~HeldServer() {
  if (!reader_.joinable()) return;  // stopped or killed
  process_->Kill();
  reader_.join();
}

void HeldServer::Kill() {
  process_->Kill();
  (void)process_->Wait();
  reader_.join();
  share_->DecrementClientCount();  // a server started next raises its own
}

// Compares totals, so 80 connects need 80 disconnects, and none at all passes at once.
bool HeldServer::AllDisconnected() const {
  return WaitFor([this] {
    return scratch_.CallsOf("VXServerDisconnect") == scratch_.CallsOf("VXServerConnect");
  });
}

int HeldServer::Stop() {
  share_->DecrementClientCount();
  int status = process_->Wait();
  // Once joined, shutdowns_ is final.
  reader_.join();
  return status;
}

}  // namespace bidi::test
