// IBiDiServer driven by an independent DCE/RPC client: impacket over the
// server's loopback TCP endpoint, threads on their own connections beside
// others opening and closing, and malformed requests. The server must then
// still disconnect every device and stop cleanly (no leak at exit).
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace bidi::test {
namespace {

// What impacket_bidi_client.py expects of the printer and the discovery.
const char kConfig[] =
    "discover found={first}/{second}/{value}\n"
    "[printer Printer.Example]\n"
    "email yes\n"
    "feature Page Size = Letter\n"
    "feature Media Type = Thick\n";

TEST(ImpacketBiDiTest, ThreadsFaultsAndACleanStop) {
  bidi::test::ServerScratch scratch;
  scratch.UseConfig(kConfig);
  std::string ppd = scratch.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd");
  std::uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  HeldServer server(scratch, port);
  ASSERT_TRUE(server.serving());

  EXPECT_EQ(RunPython("impacket_bidi_client.py", {std::to_string(port), ppd}), 0);

  // Every connection the script opened was closed: each device is disconnected.
  EXPECT_GT(scratch.CallsOf("VXServerConnect"), 0);
  EXPECT_TRUE(server.AllDisconnected());
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.Shutdowns(), scratch.CallsOf("VXServerDisconnect"));
}

}  // namespace
}  // namespace bidi::test
