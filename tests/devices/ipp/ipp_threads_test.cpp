// One library context shared by threads that connect, read and disconnect
// at once, as the server's connection workers do, against the loopback
// fixture printer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "installables.h"
#include "ipp_fixture.h"
#include "ipp_library.h"

namespace {

TEST(IppThreadsTest, ConnectionsOnOneContextRunConcurrently) {
  if (geteuid() != 0) GTEST_SKIP() << "the IPP fixture needs root";
  bidi::test::IppFixture fixture;
  ASSERT_TRUE(fixture.running()) << fixture.error();
  // Done before the library is created and before threads start: Create must not pick up a
  // configuration from the caller's environment, and changing the environment beside running
  // threads is not safe.
  unsetenv("VXIPP_CONFIG");
  std::unique_ptr<vxipp::Library> library = vxipp::Library::Create();
  ASSERT_NE(library, nullptr);

  constexpr int kThreads = 4;
  constexpr int kRounds = 3;
  // The threads count problems here instead of asserting, and the main thread checks the sum once
  // after the joins.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Capturing by reference is sound because the threads are joined before the captured locals go
    // out of scope.
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        // A fresh block per round, so threads share the library but never a connection.
        VXDeviceBlock block{};
        if (!library->Connect(fixture.uri(), block)) {
          ++failures;
          // Nothing was connected, so there is nothing to find or disconnect.
          continue;
        }
        const auto printer = library->Find(&block);
        if (printer == nullptr ||
            vxipp::FeatureRecords(printer->state, printer->naming()).empty() ||
            vxipp::InstallableRecords(printer->state, printer->naming()).size() > 10) {
          ++failures;
        }
        // Once disconnected, the same block must no longer lead to a printer.
        if (!library->Disconnect(&block) || library->Find(&block) != nullptr) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
