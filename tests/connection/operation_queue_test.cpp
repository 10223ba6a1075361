// A connection's background operations against the simulated device
// library, in process: the worker, the waiting rules and the export of the
// settings text, including several threads using one connection at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/data_set_text.h"
#include "connection/data_sets.h"
#include "connection/operation_queue.h"
#include "connection_fixture.h"

namespace {

using bidi::test::ConnectionFixture;

class OperationQueueTest : public ConnectionFixture {
 protected:
  static std::u16string Export(CBiDiConnection& connection, std::uint32_t mask) {
    return connection.ExportSettings(mask);
  }
  // The features answer of a printer reporting Media Type = Thick.
  const std::u16string features_{u"*MediaType\0Thick\0\0\0", 19};
};

TEST_F(OperationQueueTest, ExportsTheFetchedSettings) {
  CBiDiServer& server = SimHost("[printer P]\nemail yes\nfeature Media Type = Thick\n");
  CBiDiConnection connection(server, CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  EXPECT_EQ(Export(connection, kDataSetFeatures), features_);
}

TEST_F(OperationQueueTest, RemovedPendingOperationReleasesItsWaiter) {
  // No worker runs: nothing would ever finish the operation but its removal.
  CBiDiConnection connection(host(), u"/x.ppd", u"P", u"");
  connection.Operations().Queue(kDataSetFeatures);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = connection.WaitForData(kDataSetFeatures); });
  connection.Operations().Remove(kDataSetFeatures | kDataSetDefaults);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(connection.WaitForData(0), 0);
}

TEST_F(OperationQueueTest, StoppingRunsTheListedVPRequestsThenDisconnects) {
  CBiDiServer& server = SimHost(
      "[printer P]\nwait VXServerGetVPAttributes 100\n[vp]\nvp1 Media Type = Thick\n");
  {
    CBiDiConnection connection(server, CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
    ASSERT_EQ(connection.IsConnected(), 1);
    connection.RequestData(kDataSetVPAttributes1);
    connection.RequestData(kDataSetFeatures | kDataSetVPAttributes2);
    // Destroyed with both still listed.
  }
  auto log = CallLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "VXServerDisconnect");
  EXPECT_EQ(CallsOf("VXServerDisconnect"), 1);
  EXPECT_GE(CallsOf("VXServerFreeVPAttributes"), 1);
}

TEST_F(OperationQueueTest, MarkFetchedKeepsDataSetsApart) {
  CBiDiServer& server = SimHost("[printer P]\n");
  CBiDiConnection connection(server, CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  // Without a cache only the bits are recorded.
  connection.Data().MarkFetched({}, kDataSetEMailNotify);
  EXPECT_EQ(connection.WaitForData(kDataSetEMailNotify), 1);
  EXPECT_EQ(Export(connection, kDataSetEMailNotify), u"");
  EXPECT_EQ(CallsOf("VXServerGetEMailNotifyInfo"), 0);
}

// Data sets keep their texts apart, a mask of several merges them (the
// highest bit winning), and a fetch that changes a data set replaces its
// kept text: the answer is then what converting the new settings gives.
TEST_F(OperationQueueTest, AFetchThatChangesADataSetReplacesItsText) {
  CBiDiServer& server = SimHost("[printer P]\nfeature Media Type = Thick\n[vp]\nvp1 Media Type = Recycled\n");
  CBiDiConnection connection(server, CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  ASSERT_EQ(Export(connection, kDataSetFeatures), features_);
  ASSERT_EQ(Export(connection, kDataSetVPAttributes1), std::u16string(u"*MediaType\0Recycled\0\0\0", 22));
  EXPECT_EQ(Export(connection, kDataSetFeatures | kDataSetVPAttributes1),
            std::u16string(u"*MediaType\0Recycled\0\0\0", 22));
  EXPECT_EQ(Export(connection, kDataSetFeatures), features_);

  // The configuration's own values of two keys, marked as a fetch would.
  CfgSettings* configuration = AcquireConfiguration(connection.DescriptionPath());
  ASSERT_NE(configuration, nullptr);
  CBaseSoup* soup = configuration->GetSoup();
  KVCache* defaults = configuration->GetSettings();
  ASSERT_TRUE(soup != nullptr && defaults != nullptr);
  KVCache changed;
  for (const char16_t* key : {u"*MediaType", u"*PageSize"}) changed.Set(defaults->Get(soup->Find(key)), false);
  const DataSetText text = DataSetText::FromSettings(changed, soup);
  ReleaseConfiguration(connection.DescriptionPath(), configuration);
  connection.Data().MarkFetched(text, kDataSetFeatures);

  std::u16string uncached(text.Units().begin(), text.Units().end());
  uncached += u'\0';
  EXPECT_NE(uncached.find(u"*MediaType\0Plain\0"), std::u16string::npos);
  EXPECT_EQ(Export(connection, kDataSetFeatures), uncached);
}

// Several threads use one connection at once while its worker fetches;
// connections come and go on one shared configuration. Nothing may hang or
// race, and every answer is whole.
TEST_F(OperationQueueTest, WorkerAndWaitersConcurrently) {
  CBiDiServer& server = SimHost(
      "[printer P]\nemail yes\nfeature Media Type = Thick\ndefault Page Size = Letter\n"
      "fail VXServerGetEMailNotifyInfo 3\nwait VXServerGetFeaturesList 2\n"
      "[vp]\nvp1 Media Type = Recycled\nvp2 Page Size = A4\n");
  const std::u16string ppd = CopyFixturePPD("datasets/printer.ppd");
  const std::u16string email(u"*BIDI_EmailReady\0Yes\0\0\0", 23);
  std::atomic<int> wrong{0};
  for (int round = 0; round < 6; ++round) {
    CBiDiConnection connection(server, ppd.c_str(), u"P", u"");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        static constexpr std::uint32_t kMasks[] = {2, 6, 4, 16, 48, 0, 8, 63};
        for (int i = 0; i < 8; ++i) {
          const std::uint32_t mask = kMasks[(i + t) % 8];
          connection.RequestData(mask);
          const std::u16string text = Export(connection, mask);
          if (mask == kDataSetFeatures && text != features_) ++wrong;
          if (mask == kDataSetEMailNotify && !text.empty() && text != email) ++wrong;
          if (connection.IsConnected(u"p") != 1) ++wrong;
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(CallsOf("VXServerConnect"), 6);
  EXPECT_EQ(CallsOf("VXServerDisconnect"), 6);
}

// GetData on connections that share one configuration runs beside other
// connections of it that fetch and apply device lists (which add texts to
// the configuration's soup); every answer stays whole.
TEST_F(OperationQueueTest, ExportsOfOneConfigurationBesideFetches) {
  CBiDiServer& server = SimHost(
      "[printer P]\nemail yes\nfeature Media Type = Thick\nfeature Not A Key = x\n"
      "default Page Size = Letter\ndefault Also Not A Key = y\n"
      "[vp]\nvp1 Media Type = Recycled\nvp2 Page Size = A4\n");
  const std::u16string ppd = CopyFixturePPD("datasets/printer.ppd");
  constexpr int kReaders = 4;
  std::vector<std::unique_ptr<CBiDiConnection>> connections;
  for (int r = 0; r < kReaders; ++r) {
    connections.push_back(std::make_unique<CBiDiConnection>(server, ppd.c_str(), u"P", u""));
    ASSERT_EQ(Export(*connections.back(), kDataSetFeatures), features_);
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      for (int i = 0; i < 300; ++i)
        if (Export(*connections[r], kDataSetFeatures) != features_) ++wrong;
    });
  }
  threads.emplace_back([&] {
    for (int round = 0; round < 8; ++round) {
      CBiDiConnection fetching(server, ppd.c_str(), u"P", u"");
      if (Export(fetching, kDataSetDefaults | kDataSetVPAttributes1 | kDataSetVPAttributes2).empty()) ++wrong;
      if (Export(fetching, kDataSetFeatures) != features_) ++wrong;
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A worker that ends as soon as it is idle: requests keep meeting it while
// it ends or after it ended, from several threads at once, while a sweep
// joins ended workers. None may be lost, whichever way each race goes. Every
// request names a bit of its own, so a finished request means a pass ran
// for it.
TEST(OperationQueueWorker, RequestsRacingAnEndingWorkerAreRun) {
  constexpr int kThreads = 4;
  constexpr int kBitsEach = 32 / kThreads;
  for (int round = 0; round < 10; ++round) {
    std::atomic<std::uint32_t> fetched{0};
    OperationQueue queue([&](std::uint32_t mask) { fetched |= mask; }, platform::Milliseconds{0});
    std::atomic<bool> requesting{true};
    std::thread sweep([&] {
      while (requesting) queue.JoinEndedWorker();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kBitsEach; ++i) {
          const std::uint32_t bit = 1u << (t * kBitsEach + i);
          queue.Request(bit);
          EXPECT_EQ(queue.WaitUntil([&] { return (fetched & bit) != 0; }), 1);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    requesting = false;
    sweep.join();
    EXPECT_EQ(fetched.load(), 0xFFFFFFFFu);
  }
}

}  // namespace
