// The process-wide OEM manager: built once from the first path, and one user
// at a time. Each case runs in a fresh process, since the manager is built once.
#include "oem/oem_interface_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

std::u16string NormalPluginPath() {
  const std::string path = std::string(BIDI_OEM_PLUGIN_DIR) + "/oem_plugin_normal.so";
  return std::u16string(path.begin(), path.end());
}

// Another thread takes the lock after `held` ends; true when it got it only
// after the holder had let go.
bool OtherThreadWaitsFor(std::unique_ptr<OEMInterfaceLock> held) {
  std::atomic<bool> released{false};
  bool waited = false;
  std::thread other([&] {
    const OEMInterfaceLock lock;
    waited = released.load();
  });
  released = true;
  held.reset();
  other.join();
  return waited;
}

class OEMInterfaceLockDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OEMInterfaceLockDeathTest, WithoutPluginHasNoInterfaceAndStaysFree) {
  EXPECT_EXIT(
      {
        {
          const OEMInterfaceLock lock;
          if (lock.get()) std::exit(1);
        }
        // Released: another thread gets through at once.
        std::thread other([] { const OEMInterfaceLock lock; });
        other.join();
        // A later path does not load anything.
        const OEMInterfaceLock late(NormalPluginPath().c_str());
        std::exit(late.get() ? 2 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(OEMInterfaceLockDeathTest, FirstPathLoadsPluginForEveryUser) {
  EXPECT_EXIT(
      {
        {
          const OEMInterfaceLock first(NormalPluginPath().c_str());
          if (!first.get() || first.get()->GetEncryptionValue(u"Evld_2", nullptr, 0) != 8)
            std::exit(1);
        }
        auto later = std::make_unique<OEMInterfaceLock>();
        if (!later->get()) std::exit(2);
        std::exit(OtherThreadWaitsFor(std::move(later)) ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
