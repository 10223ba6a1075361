// The runtime end to end: the test server runs in its own process, clients
// here (threads) and in further processes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

#include "test_interface.h"
#include "test_server.h"
#include "support/child_process.h"

namespace bidi::test {
namespace {

using rpc::Status;

constexpr const char* kName = "runtime-test";

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.emplace(kName);
    ASSERT_TRUE(server_->ok());
  }
  void TearDown() override {
    if (!server_ || !server_->ok()) return;
    rpc::Client client(kName, kTestSyntax);
    if (Shutdown(client) == Status::kOk) {
      EXPECT_EQ(server_->Wait(), 0);
    }
  }

  // Polls Stats until \p done holds (at most 20 s).
  template <class Done>
  Stats WaitForStats(rpc::Client& client, Done done) {
    Stats stats;
    for (int i = 0; i < 2000; ++i) {
      if (GetStats(client, stats) == Status::kOk && done(stats)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stats;
  }

  FreshRuntimeDir dir_;
  std::optional<ServerProcess> server_;
  rpc::Client client_{kName, kTestSyntax};
};

TEST_F(RuntimeTest, OpenEchoClose) {
  rpc::ContextHandle handle;
  ASSERT_EQ(Open(client_, u"printer", handle), Status::kOk);
  EXPECT_FALSE(handle.IsNull());
  std::optional<std::u16string> units;
  ASSERT_EQ(Echo(client_, u"h\u00e9llo", 3, units), Status::kOk);
  EXPECT_EQ(units, u"h\u00e9lloh\u00e9lloh\u00e9llo");
  ASSERT_EQ(Echo(client_, u"", 0, units), Status::kOk);
  EXPECT_FALSE(units.has_value());
  rpc::ContextHandle closed = handle;
  ASSERT_EQ(Close(client_, handle), Status::kOk);
  EXPECT_TRUE(handle.IsNull());
  int32_t seen = 0;
  EXPECT_EQ(Hold(client_, closed, 1, 0, seen), Status::kContextMismatch);
  EXPECT_EQ(Close(client_, closed), Status::kContextMismatch);
}

TEST_F(RuntimeTest, FragmentedRequestsAndResponses) {
  // 20000 units = 40000 stub bytes in, several fragments each way; 64 KiB out.
  std::u16string text(20000, u'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
  std::optional<std::u16string> units;
  ASSERT_EQ(Echo(client_, text, 1, units), Status::kOk);
  EXPECT_EQ(units, text);
  ASSERT_EQ(Echo(client_, u"0123456789abcdef", 2048, units), Status::kOk);
  ASSERT_TRUE(units.has_value());
  EXPECT_EQ(units->size(), 32768u);
}

TEST_F(RuntimeTest, RepliesOfMixedSizesOnOneConnectionAreEachWhole) {
  // The server reuses its reply buffers from call to call and gives back
  // those of a reply past 64 KiB: small after large, large after small.
  const int32_t repeats[] = {1, 5000, 2, 3500, 0, 5000, 3};
  for (int32_t repeat : repeats) {
    SCOPED_TRACE(repeat);
    std::optional<std::u16string> units;
    ASSERT_EQ(Echo(client_, u"abcdefgh", repeat, units), Status::kOk);
    std::u16string expected;
    for (int32_t i = 0; i < repeat; ++i) expected += u"abcdefgh";
    if (repeat == 0) {
      EXPECT_FALSE(units.has_value());
    } else {
      EXPECT_EQ(units, expected);
    }
  }
}

TEST_F(RuntimeTest, RefusedHandlesKeepTheAssociation) {
  rpc::ContextHandle mine, theirs;
  ASSERT_EQ(Open(client_, u"mine", mine), Status::kOk);
  rpc::Client other(kName, kTestSyntax);
  ASSERT_EQ(Open(other, u"theirs", theirs), Status::kOk);
  rpc::ContextHandle unknown{0, rpc::Uuid::Random()};
  rpc::ContextHandle attributes = mine;
  attributes.attributes = 1;
  int32_t seen = 0;
  for (const auto& bad : {rpc::ContextHandle{}, unknown, theirs, attributes})
    EXPECT_EQ(Hold(client_, bad, 1, 0, seen), Status::kContextMismatch);
  EXPECT_EQ(Hold(client_, mine, 1, 0, seen), Status::kOk);
  EXPECT_EQ(Hold(other, theirs, 1, 0, seen), Status::kOk);
}

TEST_F(RuntimeTest, FaultsForUnknownOperationAndBadStub) {
  std::vector<std::byte> out;
  EXPECT_EQ(client_.Call(kOpCount, {}, out), Status::kOpRangeError);
  EXPECT_EQ(client_.Call(kOpen, {}, out), Status::kBadStubData);
  const std::byte no_nul[] = {std::byte{1}, {}, {}, {}, {}, {}, {}, {}, std::byte{1}, {}, {}, {},
                              std::byte{'A'}, {}};
  EXPECT_EQ(client_.Call(kOpen, no_nul, out), Status::kBadStubData);
  rpc::ContextHandle handle;
  EXPECT_EQ(Open(client_, u"after", handle), Status::kOk);
}

TEST_F(RuntimeTest, KilledClientsHandlesAreRunDown) {
  ASSERT_EQ(Reset(client_), Status::kOk);
  std::string line;
  auto child = bidi::test::StartAndHear(HelperPath("rpc_test_client"), {kName, "3"}, line);
  ASSERT_TRUE(child);
  ASSERT_EQ(line, "opened");
  EXPECT_EQ(WaitForStats(client_, [](const Stats& s) { return s.open_handles == 3; }).open_handles,
            3);
  child->Kill();
  child->Wait();
  Stats stats = WaitForStats(client_, [](const Stats& s) { return s.rundowns >= 3; });
  EXPECT_EQ(stats.rundowns, 3);
  EXPECT_EQ(stats.open_handles, 0);
}

TEST_F(RuntimeTest, TwentyCallsRunAndTheTwentyFirstWaits) {
  ASSERT_EQ(Reset(client_), Status::kOk);
  constexpr int kCalls = 21;
  std::vector<Status> results(kCalls, Status::kFaultUnspec);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCalls; ++i) {
    threads.emplace_back([&results, i] {
      rpc::Client client(kName, kTestSyntax);
      int32_t peak = 0;
      // The first twenty meet inside the server; the 21st can only enter
      // once one of them has left.
      results[i] = Block(client, 20, 30000, peak);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(results[i], Status::kOk) << i;
  Stats stats;
  ASSERT_EQ(GetStats(client_, stats), Status::kOk);
  EXPECT_EQ(stats.peak, 20);
}

TEST_F(RuntimeTest, CallsOnOneHandleAreSerialisedAndOnTwoOverlap) {
  rpc::ContextHandle first, second;
  ASSERT_EQ(Open(client_, u"first", first), Status::kOk);
  ASSERT_EQ(Open(client_, u"second", second), Status::kOk);
  auto run_pair = [&](const rpc::ContextHandle& a, const rpc::ContextHandle& b, int32_t timeout) {
    int32_t seen_a = 0, seen_b = 0;
    Status status_a = Status::kFaultUnspec;
    // Both calls go through client_, which opens a second connection in the
    // same association group for the concurrent call.
    std::thread other([&] { status_a = Hold(client_, a, 2, timeout, seen_a); });
    EXPECT_EQ(Hold(client_, b, 2, timeout, seen_b), Status::kOk);
    other.join();
    EXPECT_EQ(status_a, Status::kOk);
    return std::max(seen_a, seen_b);
  };
  // Same handle: each call waits out its timeout alone.
  EXPECT_EQ(run_pair(first, first, 300), 1);
  // Two handles: the calls meet.
  EXPECT_EQ(run_pair(first, second, 30000), 2);
}

TEST_F(RuntimeTest, StopListeningLetsRunningCallsFinish) {
  ASSERT_EQ(Reset(client_), Status::kOk);
  rpc::ContextHandle handle;
  ASSERT_EQ(Open(client_, u"held", handle), Status::kOk);
  Status held = Status::kFaultUnspec;
  std::thread holder([&] {
    int32_t seen = 0;
    held = Hold(client_, handle, 2, 1000, seen);
  });
  rpc::Client control(kName, kTestSyntax);
  WaitForStats(control, [](const Stats& s) { return s.peak >= 1; });
  EXPECT_EQ(Shutdown(control), Status::kOk);
  holder.join();
  EXPECT_EQ(held, Status::kOk);
  EXPECT_EQ(server_->Wait(), 0);
  server_.reset();
}

TEST_F(RuntimeTest, FirstCallsMadeAtOnceJoinOneGroup) {
  // Each thread's first call opens a connection of its own; all of them
  // must join one group, or a handle would be unknown on another thread's
  // connection, or run down with the last connection of its own group.
  constexpr int kThreads = 16;
  rpc::Client client(kName, kTestSyntax);
  std::vector<rpc::ContextHandle> handles(kThreads);
  std::vector<Status> opened(kThreads, Status::kOk);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      opened[i] = Open(client, u"at once", handles[i]);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_EQ(opened[i], Status::kOk);
    EXPECT_EQ(Close(client, handles[i]), Status::kOk) << i;
  }
}

TEST_F(RuntimeTest, ClientReconnectsAfterTheServerComesBack) {
  rpc::ContextHandle handle;
  ASSERT_EQ(Open(client_, u"before", handle), Status::kOk);
  ASSERT_EQ(Shutdown(client_), Status::kOk);
  EXPECT_EQ(server_->Wait(), 0);
  std::optional<std::u16string> units;
  EXPECT_EQ(Echo(client_, u"x", 1, units), Status::kServerUnavailable);
  server_.emplace(kName);
  ASSERT_TRUE(server_->ok());
  ASSERT_EQ(Echo(client_, u"x", 1, units), Status::kOk);
  int32_t seen = 0;
  // The old server's handle means nothing to the new one.
  EXPECT_EQ(Hold(client_, handle, 1, 0, seen), Status::kContextMismatch);
}

TEST(RuntimeEndpoint, RefusesBadEndpoints) {
  const FreshRuntimeDir dir;
  std::vector<std::byte> out;
  for (const char* endpoint : {"", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:8x"}) {
    rpc::Client client(endpoint, kTestSyntax);
    EXPECT_EQ(client.Call(0, {}, out), Status::kInvalidEndpoint) << endpoint;
  }
  rpc::Client nobody("nobody-listens", kTestSyntax);
  EXPECT_EQ(nobody.Call(0, {}, out), Status::kServerUnavailable);
}

}  // namespace
}  // namespace bidi::test
