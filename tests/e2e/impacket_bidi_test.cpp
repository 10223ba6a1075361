// IBiDiServer driven by an independent DCE/RPC client: impacket over the
// server's loopback TCP endpoint, threads on their own connections beside
// others opening and closing, and malformed requests. The server must then
// still disconnect every device and stop cleanly (no leak at exit).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/process.h"
#include "server/bidi_share.h"
#include "server_process.h"

namespace e2e {
namespace {

// What impacket_bidi_client.py expects of the printer and the discovery.
const char kConfig[] =
    "discover found={first}/{second}/{value}\n"
    "[printer Printer.Example]\n"
    "email yes\n"
    "feature Page Size = Letter\n"
    "feature Media Type = Thick\n";

TEST(ImpacketBiDiTest, ThreadsFaultsAndACleanStop) {
  servertest::ServerScratch scratch;
  scratch.UseConfig(kConfig);
  std::string ppd = scratch.WriteFile("printer.ppd", ReadFixture("datasets/printer.ppd"));
  std::string library = scratch.CopySim("libvxsim.so");
  // Held by the test while the script runs, so the server stops only at the end.
  CBiDiShare share(kBiDiShareMappingGuid, Wide(library).c_str());
  share.IncrementClientCount();

  std::uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  setenv("BIDI_TCP_PORT", std::to_string(port).c_str(), 1);
  platform::Process server = scratch.Start({library}, 20, 200);
  unsetenv("BIDI_TCP_PORT");
  ASSERT_TRUE(servertest::BiDiCaller().WaitUntilServing());
  ShutdownLines shutdowns(server);

  EXPECT_EQ(RunPython("impacket_bidi_client.py", {std::to_string(port), ppd}), 0);

  // Every connection the script opened was closed: each device is disconnected.
  EXPECT_TRUE(WaitFor([&] {
    return scratch.CallsOf("VXServerDisconnect") == scratch.CallsOf("VXServerConnect");
  }));
  EXPECT_GT(scratch.CallsOf("VXServerConnect"), 0);
  share.DecrementClientCount();
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(shutdowns.Count(), scratch.CallsOf("VXServerDisconnect"));
}

}  // namespace
}  // namespace e2e
