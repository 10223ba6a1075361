// Printer discovery against the real simulated library, whose answer names
// the texts and value it was asked with and whose log counts the calls.
#include "server/discovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim_harness.h"

namespace {

class DiscoveryTest : public testing::Test {
 protected:
  // Loads a private copy of the library with a logging configuration.
  void Start(const std::string& config) {
    sim_.UseConfig("log calls.log\ndiscover {first}/{second}/{value}\n" + config);
    const std::string& path = sim_.LibraryCopy();
    library_ = DeviceLibrary::Load(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(library_, nullptr);
    discovery_ = std::make_unique<Discovery>(library_.get());
  }
  std::size_t LibraryCalls() {
    return bidi::test::CountCalls(sim_.dir() + "calls.log", "VXServerDiscover");
  }
  // Discover, with the answer as text; nullopt on failure.
  std::optional<std::string> Collect(const char16_t* first, const char16_t* second, int value) {
    std::vector<char> bytes;
    if (!discovery_->Discover(first, second, value, bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
  }

  bidi::test::SimHarness sim_;
  std::unique_ptr<DeviceLibrary> library_;
  std::unique_ptr<Discovery> discovery_;  // destroyed before the library
};

TEST_F(DiscoveryTest, SameTextsShareOneDiscovery) {
  Start("wait VXServerDiscover 100\n");
  EXPECT_TRUE(discovery_->StartDiscover(u"net", u"all", 1));
  EXPECT_TRUE(discovery_->StartDiscover(u"net", u"all", 2));  // the value is not compared
  EXPECT_EQ(Collect(u"net", u"all", 3), "net/all/1");
  EXPECT_EQ(LibraryCalls(), 1u);
}

TEST_F(DiscoveryTest, OtherTextsFailUntilTheResultIsCollected) {
  Start("");
  EXPECT_TRUE(discovery_->StartDiscover(u"A", u"x", 1));
  EXPECT_EQ(Collect(u"B", u"x", 2), std::nullopt);
  EXPECT_FALSE(discovery_->StartDiscover(u"A", u"X", 1));  // texts compare case-sensitively
  EXPECT_EQ(Collect(u"A", u"x", 3), "A/x/1");
  EXPECT_EQ(Collect(u"B", u"x", 4), "B/x/4");
  EXPECT_EQ(LibraryCalls(), 2u);
}

TEST_F(DiscoveryTest, FailedDiscoveryIsRetried) {
  Start("fail VXServerDiscover 1\n");
  EXPECT_EQ(Collect(u"a", u"b", 1), std::nullopt);
  EXPECT_EQ(Collect(u"a", u"b", 2), "a/b/2");
  EXPECT_EQ(LibraryCalls(), 2u);
}

TEST_F(DiscoveryTest, LibraryThatCannotInitialiseFailsEveryTime) {
  Start("fail VXServerInitialize\n");
  EXPECT_EQ(Collect(u"a", u"b", 1), std::nullopt);
  EXPECT_EQ(Collect(u"a", u"b", 1), std::nullopt);
  EXPECT_EQ(bidi::test::CountCalls(sim_.dir() + "calls.log", "VXServerInitialize"), 2u);
  EXPECT_EQ(LibraryCalls(), 0u);
}

TEST_F(DiscoveryTest, WithoutALibraryNothingIsFound) {
  Discovery discovery(nullptr);
  std::vector<char> bytes;
  EXPECT_FALSE(discovery.Discover(u"a", u"b", 1, bytes));
  EXPECT_FALSE(discovery.StartDiscover(nullptr, u"b", 1));
}

TEST_F(DiscoveryTest, EmptyAnswerIsASuccessWithNoBytes) {
  sim_.UseConfig("");
  const std::string& path = sim_.LibraryCopy();
  library_ = DeviceLibrary::Load(std::u16string(path.begin(), path.end()).c_str());
  ASSERT_NE(library_, nullptr);
  Discovery discovery(library_.get());
  std::vector<char> bytes{'x'};
  EXPECT_TRUE(discovery.Discover(u"", u"", 0, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(DiscoveryTest, OnlyOneOfTwoWaitingCollectorsGetsTheResult) {
  Start("wait VXServerDiscover 300\n");
  ASSERT_TRUE(discovery_->StartDiscover(u"a", u"b", 1));
  std::atomic<int> collected{0};
  auto collector = [&] {
    if (Collect(u"a", u"b", 2)) ++collected;
  };
  std::thread one(collector);
  std::thread two(collector);
  one.join();
  two.join();
  // Each discovery the library made is collected exactly once (a collector
  // that arrives after the first was collected starts a discovery of its own).
  EXPECT_EQ(static_cast<std::size_t>(collected.load()), LibraryCalls());
  EXPECT_GE(collected.load(), 1);
}

TEST_F(DiscoveryTest, DestroyingWaitsForARunningDiscovery) {
  Start("wait VXServerDiscover 100\n");
  ASSERT_TRUE(discovery_->StartDiscover(u"a", u"b", 1));
  discovery_.reset();  // joins the thread and drops the uncollected result
  EXPECT_EQ(LibraryCalls(), 1u);
  EXPECT_EQ(bidi::test::CountCalls(sim_.dir() + "calls.log", "VXServerFreeDiscover"), 1u);
}

}  // namespace
