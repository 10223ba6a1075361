// The server under clients that misbehave or crowd it, through BiDiClient:
// a client process killed with SIGKILL in the middle of a call, and twenty
// clients asking for data sets while others open and close connections.
// Afterwards every device is disconnected and the server stops cleanly (a
// sanitizer build checks it for leaks and races at exit).
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/bidi_client.h"
#include "e2e_support.h"
#include "support/child_process.h"

namespace bidi::test {
namespace {

using bidi_client::BiDiClient;
using bidi_client::Printer;
using bidi_client::Setting;

std::vector<Setting> Features(const std::u16string& page_size, const std::u16string& media_type) {
  return {{u"*PageSize", page_size}, {u"*MediaType", media_type}};
}

class ClientRobustnessTest : public ::testing::Test {
 protected:
  // Serves \p config with the data-set PPD in the scratch directory.
  void Serve(const std::string& config) {
    scratch_.UseConfig(config);
    ppd_ = Wide(scratch_.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd"));
    server_.emplace(scratch_);
    ASSERT_TRUE(server_->serving());
  }
  std::unique_ptr<BiDiClient> NewClient() const {
    bidi_client::ClientOptions options;
    options.library_path = server_->library();
    return std::make_unique<BiDiClient>(options);
  }

  bidi::test::ServerScratch scratch_;
  std::u16string ppd_;
  std::optional<HeldServer> server_;
};

TEST_F(ClientRobustnessTest, KilledClientIsRunDownAndSweptWhileOthersAreServed) {
  constexpr int kDoomed = 4;
  // The doomed client's features fetch is slow, so it is killed mid-call.
  Serve(
      "[printer Printer.Example]\nfeature Page Size = Letter\nfeature Media Type = Thick\n"
      "[printer Doomed]\nfeature Page Size = A4\nwait VXServerGetFeaturesList 1500\n");
  std::unique_ptr<BiDiClient> client = NewClient();
  auto survivor = client->Open(ppd_, u"Printer.Example");
  ASSERT_TRUE(survivor);

  std::string line;
  auto doomed = bidi::test::StartAndHear(
      DOOMED_CLIENT_PATH,
      {server_->library(), scratch_.dir() + "printer.ppd", "Doomed", std::to_string(kDoomed)}, line);
  ASSERT_TRUE(doomed);
  ASSERT_EQ(line, "open");

  // Another client keeps calling from before the kill until the sweep is done.
  std::atomic<bool> swept{false};
  std::atomic<int> calls{0}, wrong{0};
  std::thread other([&] {
    while (!swept) {
      auto features = survivor->GetData(bidi_client::kDataSetFeatures);
      if (!features || *features != Features(u"Letter", u"Thick")) ++wrong;
      ++calls;
    }
  });
  ASSERT_TRUE(WaitFor([&] { return scratch_.CallsOf("VXServerGetFeaturesList Doomed") == 1; }));
  doomed->Kill();
  EXPECT_EQ(doomed->Wait(), 128 + 9);

  // Each of the killed client's connections is run down, then disconnected.
  EXPECT_TRUE(WaitFor([&] { return server_->Shutdowns() == kDoomed; }));
  EXPECT_TRUE(WaitFor([&] { return scratch_.CallsOf("VXServerDisconnect Doomed") == kDoomed; }));
  swept = true;
  other.join();
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  // The fetch the client was waiting for ran to its end.
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeFeaturesList Doomed"), 1);

  // The survivor's connection was left alone and still works.
  EXPECT_EQ(scratch_.CallsOf("VXServerDisconnect Printer.Example"), 0);
  EXPECT_EQ(survivor->IsConnectedTo(u"printer.example").value(), true);
  EXPECT_TRUE(client->Open(ppd_, u"Printer.Example"));
  EXPECT_TRUE(survivor->Close());
  EXPECT_TRUE(server_->AllDisconnected());
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(ClientRobustnessTest, KilledKeepAliveClientDoesNotPinTheServer) {
  Serve("[printer Printer.Example]\nfeature Page Size = Letter\n");
  std::string line;
  auto keeper = bidi::test::StartAndHear(
      DOOMED_CLIENT_PATH,
      {server_->library(), scratch_.dir() + "printer.ppd", "Printer.Example", "1", "keep"}, line);
  ASSERT_TRUE(keeper);
  ASSERT_EQ(line, "open");
  keeper->Kill();
  EXPECT_EQ(keeper->Wait(), 128 + 9);
  // The dead keeper's count is cleared at a sweep and the idle stop follows.
  EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(ClientRobustnessTest, TwentyClientsAskForDataWhileOthersOpenAndClose) {
  constexpr int kAskers = 20, kChurners = 4, kRounds = 15;
  Serve(
      "[printer P0]\nemail yes\nfeature Page Size = Letter\nfeature Media Type = Plain\n"
      "[printer P1]\nemail no\nfeature Page Size = A4\nfeature Media Type = Thick\n"
      "[printer P2]\nemail yes\nfeature Page Size = Letter\nfeature Media Type = Recycled\n");
  struct Device {
    std::u16string address;
    std::vector<Setting> features;
    std::u16string email;
  };
  const Device devices[] = {{u"P0", Features(u"Letter", u"Plain"), u"Yes"},
                            {u"P1", Features(u"A4", u"Thick"), u"No"},
                            {u"P2", Features(u"Letter", u"Recycled"), u"Yes"}};

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Each asker on its own client and connection: answers are never crossed
  // between connections of other devices.
  for (int t = 0; t < kAskers; ++t) {
    threads.emplace_back([&, t] {
      const Device& device = devices[t % 3];
      std::vector<Setting> both = device.features;
      both.push_back({u"*BIDI_EmailReady", device.email});
      std::unique_ptr<BiDiClient> client = NewClient();
      auto printer = client->Open(ppd_, device.address);
      if (!printer) {
        ++failures;
        return;
      }
      for (int i = 0; i < kRounds; ++i) {
        if (!printer->Request(bidi_client::kDataSetEMail)) ++failures;
        auto features = printer->GetData(bidi_client::kDataSetFeatures);
        auto all = printer->GetData(bidi_client::kDataSetFeatures | bidi_client::kDataSetEMail);
        if (!features || *features != device.features || !all || *all != both) ++failures;
      }
    });
  }
  for (int t = 0; t < kChurners; ++t) {
    threads.emplace_back([&, t] {
      std::unique_ptr<BiDiClient> client = NewClient();
      for (int i = 0; i < kRounds; ++i) {
        auto printer = client->Open(ppd_, devices[(t + i) % 3].address);
        if (!printer || printer->IsConnected().value() != true || !printer->Close()) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), kAskers + kChurners * kRounds);
  EXPECT_TRUE(server_->AllDisconnected());
  EXPECT_EQ(server_->Stop(), 0);
  EXPECT_EQ(server_->Shutdowns(), kAskers + kChurners * kRounds);
  // Each asker's connection fetched its features once.
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), kAskers);
}

}  // namespace
}  // namespace bidi::test
