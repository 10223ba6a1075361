// BiDiClient against real bidi-server processes on the simulated device
// library: servers started on demand, the share-block protocol, each
// procedure's round trip and arguments the client refuses.
#include "client/bidi_client.h"
#include "interface/instance_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "platform/shared_block.h"
#include "platform/wait.h"
#include "server_process.h"

namespace bidi_client {
namespace {

using namespace std::string_literals;
using bidi::test::kSimEndpoint;
using bidi::test::ServerScratch;

const char kPrinterConfig[] =
    "ppd device.ppd\n"
    "discover found={first}/{second}/{value}\n"
    "[printer Printer.Example]\n";

using bidi::test::Wide;

class BiDiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WriteFile("device.ppd", "*PPD-Adobe: \"4.3\"\n");
    scratch_.UseConfig(kPrinterConfig);
    library_ = scratch_.CopySim("libvxsim.so");
    share_ = std::make_unique<CBiDiShare>(kBiDiShareMappingGuid, Wide(library_).c_str());
  }
  void TearDown() override {
    // Servers started on demand are not our children: let them stop on
    // idleness before the scratch directory goes.
    EXPECT_TRUE(bidi::test::WaitForServersToEnd(library_));
  }

  // Options that start a server stopping after \p idle_ms without calls.
  ClientOptions Options(std::uint32_t idle_ms = 400) const {
    ClientOptions options;
    options.library_path = library_;
    options.server_path = BIDI_SERVER_PATH;
    options.server_environment = scratch_.ServerEnvironment(20, idle_ms);
    return options;
  }

  // A server of our own, to read its output: one that stops 2 s after the
  // last call, once it serves (else the client would start another).
  platform::Process StartServer() {
    share_->RefreshReferenceTick();
    platform::Process server = scratch_.Start({library_}, 20, 2000);
    EXPECT_TRUE(bidi::test::BiDiCaller().WaitUntilServing());
    return server;
  }

  ServerScratch scratch_;
  std::string library_;
  std::unique_ptr<CBiDiShare> share_;  // the test's view of the block
};

TEST_F(BiDiClientTest, ClientsFindingNoServerStartOneTogether) {
  constexpr int kClients = 4;
  std::vector<std::unique_ptr<BiDiClient>> clients;
  std::vector<std::optional<Printer>> printers(kClients);
  for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<BiDiClient>(Options()));
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      Result<Printer> printer = clients[i]->Open(u"/x.ppd", u"Printer.Example");
      if (printer) printers[i].emplace(std::move(printer).value());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::optional<Printer>& printer : printers) {
    ASSERT_TRUE(printer.has_value());
    EXPECT_EQ(printer->IsConnected().value(), true);
  }
  EXPECT_EQ(clients[0]->endpoint(), kSimEndpoint);
  // One server served them all: only it initialised the library.
  EXPECT_EQ(scratch_.CallsOf("VXServerInitialize"), 1);
  // A losing server counts itself until it has seen the winner and exited.
  platform::Deadline deadline(std::chrono::seconds(20));
  while (share_->ServerCount() != 1u && !deadline.passed())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(share_->ServerCount(), 1u);
}

TEST_F(BiDiClientTest, OpensAgainAfterTheServerWentAway) {
  BiDiClient client(Options());
  Result<Printer> first = client.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->IsConnected().value(), true);

  // Nobody calls: the server stops although the printer is still open.
  ASSERT_TRUE(bidi::test::WaitForServersToEnd(library_));
  EXPECT_EQ(first->IsConnected().error(), Error::kServerUnavailable);

  Result<Printer> second = client.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->IsConnectedTo(u"printer.example").value(), true);
  // The new server does not know the old handle.
  EXPECT_EQ(first->IsConnected().error(), Error::kConnectionLost);
  EXPECT_EQ(scratch_.CallsOf("VXServerInitialize"), 2);
}

TEST_F(BiDiClientTest, ClientCountIsRaisedOnlyWhileKeepingAlive) {
  auto keeper = std::make_unique<BiDiClient>(Options(300));
  BiDiClient other(Options(300));
  Result<Printer> printer = keeper->Open(u"/x.ppd", u"Printer.Example");
  ASSERT_TRUE(printer);
  ASSERT_TRUE(other.Open(u"/x.ppd", u"Printer.Example"));
  EXPECT_EQ(share_->ClientCount(), 0u);

  keeper->SetKeepAlive(true);
  keeper->SetKeepAlive(true);
  other.SetKeepAlive(true);
  EXPECT_EQ(share_->ClientCount(), 2u);
  other.SetKeepAlive(false);
  other.SetKeepAlive(false);
  EXPECT_EQ(share_->ClientCount(), 1u);

  // Many idle periods without a call: the count keeps the server.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(share_->ServerCount(), 1u);
  EXPECT_EQ(printer->IsConnected().value(), true);

  // Destroying the client lowers its count; then the server stops.
  printer = Error::kConnectionLost;
  keeper.reset();
  EXPECT_EQ(share_->ClientCount(), 0u);
  EXPECT_TRUE(bidi::test::WaitForServersToEnd(library_));
}

TEST_F(BiDiClientTest, EveryCallRefreshesTheReferenceTick) {
  // Idle stop after 60 s: ticks set 30 s back do not stop the server.
  BiDiClient client(Options(60000));
  Result<Printer> printer = client.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_TRUE(printer);
  auto block = platform::SharedBlock::Open(kSimEndpoint);
  ASSERT_TRUE(block);
  const std::function<Status()> calls[] = {
      [&] { return printer->IsConnected().error(); },
      [&] { return printer->Request(kDataSetFeatures); },
      [&] { return printer->GetPPD(u"/nonexistent/dir/x.ppd"); },
  };
  for (const auto& call : calls) {
    block->Store(2, platform::TickCount() - 30000);
    const std::uint32_t before = platform::TickCount();
    (void)call();
    // Unsigned differences: ticks wrap.
    EXPECT_LE(std::uint32_t(platform::TickCount() - block->Load(2)),
              std::uint32_t(platform::TickCount() - before));
  }
  printer = Error::kConnectionLost;  // closed: the last call
  // A tick older than the idle time stops the server at its next sweep.
  block->Store(2, platform::TickCount() - 70000);
}

TEST_F(BiDiClientTest, EveryProcedureRoundTrips) {
  platform::Process server = StartServer();
  BiDiClient client(Options());
  Result<Printer> printer = client.Open(Wide(scratch_.dir() + "device.ppd"), u"Printer.Example");
  ASSERT_TRUE(printer);
  EXPECT_TRUE(printer->IsOpen());
  EXPECT_TRUE(printer->Request(kDataSetFeatures | kDataSetEMail));
  EXPECT_EQ(printer->IsConnected().value(), true);
  EXPECT_EQ(printer->IsConnectedTo(u"PRINTER.example").value(), true);
  EXPECT_EQ(printer->IsConnectedTo(u"other").value(), false);
  // Mask 0 names no data set.
  EXPECT_EQ(printer->GetData(0).error(), Error::kAnsweredZero);
  EXPECT_EQ(printer->GetDataText(0).error(), Error::kAnsweredZero);

  EXPECT_TRUE(printer->StartDiscover(u"a", u"b", 7));
  EXPECT_EQ(printer->Discover(u"a", u"b", 7).value(), u"found=a/b/7");

  const std::string target = scratch_.dir() + "fetched.ppd";
  EXPECT_TRUE(printer->StartGetPPD(Wide(target)));
  EXPECT_TRUE(printer->GetPPD(Wide(target)));
  EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(scratch_.dir() + "device.ppd"));
  EXPECT_EQ(printer->GetPPD(Wide(scratch_.dir() + "no/dir/x.ppd")).error(), Error::kAnsweredZero);

  EXPECT_TRUE(printer->Close());
  EXPECT_FALSE(printer->IsOpen());
  EXPECT_EQ(server.ReadLine(), "Request to shutdown");
  EXPECT_TRUE(printer->Close());  // nothing left to close
  EXPECT_EQ(printer->IsConnected().error(), Error::kInvalidArgument);
  EXPECT_EQ(server.Wait(), 0);
}

TEST_F(BiDiClientTest, GetDataAnswersWithTheSettingsOfItsDataSets) {
  scratch_.UseConfig(
      "[printer Printer.Example]\nemail yes\nfeature Page Size = Letter\n"
      "feature No Such Key = x\ninstallable Hard Disk = True\ndefault Media Type = Thick\n");
  const std::string ppd = scratch_.CopyFixture("tests/fixtures/sim/printer.ppd", "sample.ppd");
  BiDiClient client(Options());
  Result<Printer> printer = client.Open(Wide(ppd), u"Printer.Example");
  ASSERT_TRUE(printer);

  Result<std::vector<Setting>> features = printer->GetData(kDataSetFeatures);
  ASSERT_TRUE(features) << features.error().Message();
  std::sort(features->begin(), features->end(),
            [](const Setting& a, const Setting& b) { return a.key < b.key; });
  EXPECT_EQ(*features, (std::vector<Setting>{{u"*HardDisk", u"True"}, {u"*PageSize", u"Letter"}}));
  // The text as sent: blocks, then the final NUL, counted.
  Result<std::u16string> text = printer->GetDataText(kDataSetFeatures);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), std::u16string(u"*HardDisk\0True\0\0*PageSize\0Letter\0\0\0"s).size());
  EXPECT_TRUE(text->ends_with(u"\0\0\0"s));

  EXPECT_EQ(printer->GetData(kDataSetEMail).value(),
            (std::vector<Setting>{{u"*BIDI_EmailReady", u"Yes"}}));
  Result<std::vector<Setting>> defaults = printer->GetData(kDataSetDefaults);
  ASSERT_TRUE(defaults);
  EXPECT_NE(std::find(defaults->begin(), defaults->end(), Setting{u"*MediaType", u"Thick"}),
            defaults->end());
}

TEST_F(BiDiClientTest, PrintersCloseWhenReplacedOrDestroyed) {
  platform::Process server = StartServer();
  BiDiClient client(Options());
  {
    Result<Printer> a = client.Open(u"/x.ppd", u"Printer.Example");
    Result<Printer> b = client.Open(u"/x.ppd", u"Printer.Example");
    ASSERT_TRUE(a && b);
    const rpc::ContextHandle b_handle = b->handle();
    *a = std::move(*b);  // closes a's connection
    EXPECT_EQ(server.ReadLine(), "Request to shutdown");
    EXPECT_FALSE(b->IsOpen());
    EXPECT_EQ(a->handle(), b_handle);
    EXPECT_EQ(a->IsConnected().value(), true);
  }
  EXPECT_EQ(server.ReadLine(), "Request to shutdown");
  EXPECT_EQ(server.Wait(), 0);
}

TEST_F(BiDiClientTest, RefusesWhatItCannotSendOrReach) {
  BiDiClient client(Options());
  const std::u16string nul = u"a\0b"s;
  EXPECT_EQ(client.Open(nul, u"Printer.Example").error(), Error::kInvalidArgument);
  EXPECT_EQ(client.Open(u"/x.ppd", nul).error(), Error::kInvalidArgument);
  EXPECT_EQ(client.Open(u"/x.ppd", u"Printer.Example", nul).error(), Error::kInvalidArgument);
  // Nothing was sent, so no server was started.
  EXPECT_EQ(share_->ServerCount(), 0u);

  Result<Printer> printer = client.Open(u"/x.ppd", u"Printer.Example");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->IsConnectedTo(nul).error(), Error::kInvalidArgument);
  EXPECT_EQ(printer->GetPPD(nul).error(), Error::kInvalidArgument);
  EXPECT_EQ(printer->Discover(nul, u"", 0).error(), Error::kInvalidArgument);
  // An over-long path reaches the server, which keeps serving.
  (void)client.Open(std::u16string(70000, u'p'), u"Printer.Example");
  EXPECT_EQ(printer->IsConnected().value(), true);

  ClientOptions nothing;
  EXPECT_EQ(BiDiClient(nothing).Open(u"/x.ppd", u"a").error(), Error::kInvalidArgument);
  ClientOptions missing_server = Options();
  missing_server.server_path = scratch_.dir() + "no-such-server";
  missing_server.library_path = scratch_.CopySim("other/libother.so");
  EXPECT_EQ(BiDiClient(missing_server).Open(u"/x.ppd", u"a").error(), Error::kServerUnavailable);
  ClientOptions absent_endpoint = Options();
  absent_endpoint.endpoint = "nobody-listens";
  EXPECT_EQ(BiDiClient(absent_endpoint).Open(u"/x.ppd", u"a").error(), Error::kServerUnavailable);
}

}  // namespace
}  // namespace bidi_client
