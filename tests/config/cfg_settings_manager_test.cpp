// Configuration manager: one configuration per path, companion file
// names, the path limit, one user at a time per configuration, a new
// configuration once the PPD changes, and idle ones dropped.
#include "config/cfg_settings_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/scratch_dir.h"

namespace {

using bidi::test::ScratchDir;

// The extension counts only within the last path component: the dot in a.b is left alone, and a
// name without an extension gets the new one appended.
TEST(CompanionPath, ReplacesTheExtensionAndKeepsTheRest) {
  EXPECT_EQ(CompanionPath(u"/drivers/X.PPD", kCacheExtension), u"/drivers/X.PBJ");
  EXPECT_EQ(CompanionPath(u"/drivers/X.PPD", kModuleExtension), u"/drivers/X.LAN");
  EXPECT_EQ(CompanionPath(u"/drivers/a.b/X", kCacheExtension), u"/drivers/a.b/X.PBJ");
  EXPECT_EQ(CompanionPath(u"X.ppd", kCacheExtension), u"X.PBJ");
}

// A released configuration stays in the manager, so the next Acquire of that path returns the same
// object. Paths differing only in case are different paths.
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

// Paths are brought to one form before lookup, dropping "." parts, resolving ".." and merging
// repeated slashes. Release must do the same as Acquire, or a configuration taken under one
// spelling would stay held.
TEST(CfgSettingsManager, SpellingsOfOnePathShareItsConfiguration) {
  CfgSettingsManager manager;
  CfgSettings* first = manager.Acquire(u"/drivers/X.PPD", nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  manager.Release(u"/drivers/X.PPD", first);
  for (const char16_t* spelling : {u"/drivers/./X.PPD", u"/drivers/sub/../X.PPD", u"//drivers//X.PPD"}) {
    CfgSettings* same = manager.Acquire(spelling, nullptr, nullptr);
    EXPECT_EQ(same, first) << std::u16string_view(spelling).size();
    manager.Release(spelling, same);
  }
  EXPECT_EQ(first->GetPPDPath(), u"/drivers/X.PPD");
  // Each spelling's Release freed it: another thread gets it at once.
  std::atomic<bool> taken{false};
  // Had one of the releases above missed its configuration, this thread would still hold it and
  // the other one would block in Acquire.
  std::thread other([&] {
    CfgSettings* again = manager.Acquire(u"/drivers/X.PPD", nullptr, nullptr);
    taken = true;
    manager.Release(u"/drivers/X.PPD", again);
  });
  // Waits at most 500 times 10 ms, so about 5 seconds, instead of hanging when the configuration
  // is still held.
  for (int wait = 0; wait < 500 && !taken; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(taken) << "still held after its release";
  // After a failure the configuration is released here so that the other thread can finish;
  // otherwise the join would never return.
  if (!taken) manager.Release(u"/drivers/X.PPD", first);
  other.join();
  // The first spelling seen is the dotted one, and the stored path is still the short form. The
  // release below uses that short form.
  CfgSettings* dotted_first = manager.Acquire(u"/p/./Y.ppd", nullptr, nullptr);
  ASSERT_NE(dotted_first, nullptr);
  EXPECT_EQ(dotted_first->GetPPDPath(), u"/p/Y.ppd") << "one path, so one cache file";
  manager.Release(u"/p/Y.ppd", dotted_first);
}

// The limit counts UTF-16 units of the path without its terminator: 1 + 254 + 4 = 259 is accepted
// and 1 + 255 + 4 = 260 is not. A refused path yields null, so there is nothing to release.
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

// Holding one configuration makes other threads wait for that path only. The waiter asks for the
// held path and the passer for another, so a lock kept on the whole manager while a configuration
// is held would leave the passer stuck at its join.
TEST(CfgSettingsManager, AHeldConfigurationBlocksOnlyItsOwnPath) {
  CfgSettingsManager manager;
  CfgSettings* held = manager.Acquire(u"/p/held.ppd", nullptr, nullptr);
  ASSERT_NE(held, nullptr);

  // Atomic because this thread reads it while the waiter may be running. The plain pointers are
  // read only after the join of the thread that writes them.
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

  // The release has to come before the join, as the waiter cannot end until it gets the
  // configuration.
  manager.Release(u"/p/held.ppd", held);
  waiter.join();
  EXPECT_TRUE(waiter_got_it);
  EXPECT_EQ(waiter_result, held);
}

// The process-wide holder is the same object at each call. Acquiring works even when the PPD does
// not exist: the configuration is valid, and the failure shows only when its soup is asked for.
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

// Has no *Collate key. Appending kCollate adds one, so looking for that keyword tells which text a
// configuration was built from.
const char kPPD[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n"
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexTumble/Short Edge: \"\"\n"
    "*CloseUI: *Duplex\n";
const char kCollate[] =
    "*OpenUI *Collate: Boolean\n*DefaultCollate: True\n"
    "*Collate True: \"\"\n*Collate False: \"\"\n*CloseUI: *Collate\n";

// A missing configuration or soup counts as not knowing the keyword, which is what the case with
// the deleted PPD expects.
bool Knows(CfgSettings* configuration, const char16_t* keyword) {
  CBaseSoup* soup = configuration != nullptr ? configuration->GetSoup() : nullptr;
  return soup != nullptr && soup->Find(keyword) >= 0;
}

// Users that held a configuration keep it (their settings name its soup's
// slots); new users get one built from the PPD as it is now.
TEST(CfgSettingsManager, NewUsersGetANewConfigurationOnceThePPDChanges) {
  // The two flags differ for a touched file: it gets a new configuration, but one built from the
  // same text, so *Collate stays unknown.
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> change;
    bool replaced;
    bool new_knows_collate;
  };
  const auto with_collate = [](const ScratchDir& dir) { dir.Write("X.ppd", std::string(kPPD) + kCollate); };
  const Case cases[] = {
      {"unchanged", [](const ScratchDir&) {}, false, false},
      {"rewritten in place", with_collate, true, true},
      {"replaced by a rename",
       [&](const ScratchDir& dir) {
         // The new text is copied to a second file that is then renamed over X.ppd, so the path
         // ends up naming another file and not a rewritten one.
         with_collate(dir);
         std::filesystem::copy_file(dir.Path("X.ppd"), dir.Path("new.ppd"));
         std::filesystem::rename(dir.Path("new.ppd"), dir.Path("X.ppd"));
       },
       true, true},
      {"touched",
       [](const ScratchDir& dir) {
         const auto path = dir.Path("X.ppd");
         std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
       },
       true, false},
      {"deleted", [](const ScratchDir& dir) { std::filesystem::remove(dir.Path("X.ppd")); }, true, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("X.ppd", kPPD);
    const std::u16string path = dir.WidePath("X.ppd");
    CfgSettingsManager manager;
    // Hold only pins the configuration and leaves it free for others; using it still takes Acquire
    // and Release on the pin.
    const CfgSettingsManager::Pin old_pin = manager.Hold(path.c_str(), nullptr, nullptr);
    CfgSettings* old_configuration = old_pin.Acquire();
    // This check also makes sure the old configuration is loaded before the PPD changes. If it
    // loaded later, it would read the new text and the last checks would mean nothing.
    ASSERT_TRUE(Knows(old_configuration, u"*Duplex")) << c.what;
    old_pin.Release();

    c.change(dir);
    const CfgSettingsManager::Pin new_pin = manager.Hold(path.c_str(), nullptr, nullptr);
    CfgSettings* new_configuration = new_pin.Acquire();
    EXPECT_EQ(new_configuration != old_configuration, c.replaced) << c.what;
    EXPECT_EQ(Knows(new_configuration, u"*Collate"), c.new_knows_collate) << c.what;
    new_pin.Release();
    // A replaced configuration leaves the manager's count at once, although old_pin still keeps it
    // alive.
    EXPECT_EQ(manager.GetCount(), 1u) << c.what << ": the old one is kept only by its pin";

    EXPECT_EQ(old_pin.Acquire(), old_configuration) << c.what;
    EXPECT_TRUE(Knows(old_configuration, u"*Duplex")) << c.what;
    // The old soup must not gain the new keyword, even where the PPD now has it, because slots
    // handed out earlier refer to that soup.
    EXPECT_FALSE(Knows(old_configuration, u"*Collate")) << c.what;
    old_pin.Release();
  }
}

// A configuration goes once nobody held it for the lifetime; one pinned or
// acquired stays however old.
TEST(CfgSettingsManager, DropsOnlyConfigurationsNobodyHeldForTheLifetime) {
  using std::chrono::seconds;
  CfgSettingsManager manager;
  // Sets up four states: pinned, acquired, acquired and released, and held by a pin that is gone
  // at the end of its statement.
  CfgSettingsManager::Pin pinned = manager.Hold(u"/p/pinned.ppd", nullptr, nullptr);
  CfgSettings* acquired = manager.Acquire(u"/p/acquired.ppd", nullptr, nullptr);
  ASSERT_NE(acquired, nullptr);
  CfgSettings* released = manager.Acquire(u"/p/released.ppd", nullptr, nullptr);
  manager.Release(u"/p/released.ppd", released);
  (void)manager.Hold(u"/p/unpinned.ppd", nullptr, nullptr);
  // Read after the last use, and DropIdle takes the time as an argument, so no test has to sleep.
  // The 10 seconds on either side absorb the time the calls above took.
  const auto now = std::chrono::steady_clock::now();

  manager.DropIdle(now + kIdleConfigurationLifetime - seconds(10));
  EXPECT_EQ(manager.GetCount(), 4u) << "all used within the lifetime";
  manager.DropIdle(now + kIdleConfigurationLifetime + seconds(10));
  EXPECT_EQ(manager.GetCount(), 2u) << "the pinned and the acquired stay";

  manager.Release(u"/p/acquired.ppd", acquired);
  // Assigning an empty pin gives up the old one, which starts that configuration's idle time.
  pinned = {};
  // A new base time is needed, since the two remaining configurations became idle only just now.
  const auto unpinned_at = std::chrono::steady_clock::now();
  manager.DropIdle(unpinned_at + kIdleConfigurationLifetime - seconds(10));
  EXPECT_EQ(manager.GetCount(), 2u) << "the lifetime counts from the last hold";
  manager.DropIdle(unpinned_at + kIdleConfigurationLifetime + seconds(10));
  EXPECT_EQ(manager.GetCount(), 0u);

  CfgSettings* again = manager.Acquire(u"/p/pinned.ppd", nullptr, nullptr);
  ASSERT_NE(again, nullptr) << "a dropped configuration is built again";
  EXPECT_EQ(again->GetPPDPath(), u"/p/pinned.ppd");
  manager.Release(u"/p/pinned.ppd", again);
}

}  // namespace
