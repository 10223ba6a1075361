// Configuration manager: one configuration per exact path, companion file
// names, the path limit, and one user at a time per configuration.
#include "config/cfg_settings_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(CompanionPath, ReplacesTheExtensionAndKeepsTheRest) {
  EXPECT_EQ(CompanionPath(u"/drivers/X.PPD", kCacheExtension), u"/drivers/X.PBJ");
  EXPECT_EQ(CompanionPath(u"/drivers/X.PPD", kModuleExtension), u"/drivers/X.LAN");
  EXPECT_EQ(CompanionPath(u"/drivers/a.b/X", kCacheExtension), u"/drivers/a.b/X.PBJ");
  EXPECT_EQ(CompanionPath(u"X.ppd", kCacheExtension), u"X.PBJ");
}

TEST(CfgSettingsManager, OneConfigurationPerExactPath) {
  CfgSettingsManager manager;
  CfgSettings* first = manager.Acquire(u"/drivers/X.PPD", nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPPDPath(), u"/drivers/X.PPD");
  manager.Release(u"/drivers/X.PPD", first);
  EXPECT_EQ(manager.Acquire(u"/drivers/X.PPD", nullptr, nullptr), first);
  manager.Release(u"/drivers/X.PPD", first);

  CfgSettings* other_case = manager.Acquire(u"/drivers/x.ppd", nullptr, nullptr);
  ASSERT_NE(other_case, nullptr);
  EXPECT_NE(other_case, first) << "another file on this host";
  manager.Release(u"/drivers/x.ppd", other_case);
  EXPECT_EQ(manager.Acquire(nullptr, nullptr, nullptr), nullptr);
  manager.Release(u"/drivers/none.ppd", first);  // unknown path: nothing happens
}

TEST(CfgSettingsManager, RefusesPathsOf260UnitsOrMore) {
  CfgSettingsManager manager;
  const std::u16string longest = u"/" + std::u16string(254, u'p') + u".ppd";  // 259 units
  ASSERT_EQ(longest.size(), 259u);
  CfgSettings* accepted = manager.Acquire(longest.c_str(), nullptr, nullptr);
  EXPECT_NE(accepted, nullptr);
  manager.Release(longest.c_str(), accepted);
  const std::u16string too_long = u"/" + std::u16string(255, u'p') + u".ppd";  // 260 units
  EXPECT_EQ(manager.Acquire(too_long.c_str(), nullptr, nullptr), nullptr);
}

TEST(CfgSettingsManager, AHeldConfigurationBlocksOnlyItsOwnPath) {
  CfgSettingsManager manager;
  CfgSettings* held = manager.Acquire(u"/p/held.ppd", nullptr, nullptr);
  ASSERT_NE(held, nullptr);

  std::atomic<bool> waiter_got_it{false};
  CfgSettings* waiter_result = nullptr;
  std::thread waiter([&] {
    waiter_result = manager.Acquire(u"/p/held.ppd", nullptr, nullptr);
    waiter_got_it = true;
    manager.Release(u"/p/held.ppd", waiter_result);
  });
  CfgSettings* other = nullptr;
  std::thread passer([&] {
    other = manager.Acquire(u"/p/other.ppd", nullptr, nullptr);
    manager.Release(u"/p/other.ppd", other);
  });
  passer.join();  // another path proceeds while this thread holds /p/held.ppd
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, held);
  EXPECT_FALSE(waiter_got_it) << "the waiter passed a held configuration";

  manager.Release(u"/p/held.ppd", held);
  waiter.join();
  EXPECT_TRUE(waiter_got_it);
  EXPECT_EQ(waiter_result, held);
}

TEST(CfgSettingsManager, ProcessManagerUsesTheCompanionModule) {
  Syncher<CfgSettingsManager>* holder = CfgSettingsManager::GetManager();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder, CfgSettingsManager::GetManager());
  CfgSettings* configuration = AcquireConfiguration(u"/nowhere/Y.ppd");
  ASSERT_NE(configuration, nullptr);
  EXPECT_TRUE(configuration->IsValid());
  EXPECT_EQ(configuration->GetSoup(), nullptr) << "a missing PPD fails in the configuration";
  ReleaseConfiguration(u"/nowhere/Y.ppd", configuration);
  EXPECT_EQ(AcquireConfiguration(nullptr), nullptr);
}
