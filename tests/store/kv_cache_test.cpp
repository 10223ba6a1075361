// The key/value cache: private clones, replacement, merging and cloning.
#include <gtest/gtest.h>

#include <vector>

#include "store/kv_cache.h"
#include "test_settings.h"

namespace {

using bidi::test::PlainSetting;
using bidi::test::OtherSetting;

// A key without an entry yields -100, so a missing setting fails the comparison instead of being
// dereferenced. The values stored in these tests run from 1 to 99, so none can be mistaken for it.
int32_t ValueOf(const KVCache& cache, SoupSlotID key) {
  const CKeySetting* setting = cache.Get(key);
  return setting != nullptr ? int32_t{setting->GetValueSlot()} : -100;
}

TEST(KVCacheTest, SetStoresAPrivateClone) {
  KVCache cache;
  PlainSetting setting(3, 1);
  // With true as the second argument a setting is stored only where its key already exists, so
  // this first call adds nothing. The same flag further down does replace, because key 3 is
  // present by then.
  cache.Set(&setting, true);
  EXPECT_EQ(cache.Get(3), nullptr);
  cache.Set(&setting, false);
  ASSERT_NE(cache.Get(3), nullptr);
  EXPECT_NE(cache.Get(3), &setting);
  // Changing the caller's object after Set must not reach the cache, which still reads 1.
  setting.SetValueSlot(2);
  EXPECT_EQ(ValueOf(cache, 3), 1);

  cache.Set(&setting, true);  // replaces
  EXPECT_EQ(ValueOf(cache, 3), 2);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.Get(4), nullptr);
}

TEST(KVCacheTest, SetIgnoresNullAndNegativeKeys) {
  KVCache cache;
  cache.Set(nullptr, false);
  PlainSetting no_key(-1, 1);
  cache.Set(&no_key, false);
  EXPECT_EQ(cache.size(), 0u);
}

// The cache's own setting may be passed back in: it is cloned before the
// entry lets go of it.
TEST(KVCacheTest, SetOfItsOwnSettingIsSafe) {
  KVCache cache;
  PlainSetting setting(3, 1);
  cache.Set(&setting, false);
  cache.Set(cache.Get(3), false);
  EXPECT_EQ(ValueOf(cache, 3), 1);
  // Source and destination are the same cache here, so every key is already present and its value
  // must survive being replaced by itself.
  cache.Merge(cache, false);
  EXPECT_EQ(ValueOf(cache, 3), 1);
}

TEST(KVCacheTest, MergeWithOnlyExistingUpdatesKnownKeys) {
  KVCache cache;
  PlainSetting a(1, 10);
  cache.Set(&a, false);
  KVCache update;
  PlainSetting a2(1, 11);
  PlainSetting b(2, 20);
  update.Set(&a2, false);
  update.Set(&b, false);

  // With true, key 1 goes from 10 to 11 and key 2 is skipped; the second merge, with false, adds
  // key 2.
  cache.Merge(update, true);
  EXPECT_EQ(ValueOf(cache, 1), 11);
  EXPECT_EQ(cache.Get(2), nullptr);
  cache.Merge(update, false);
  EXPECT_EQ(ValueOf(cache, 2), 20);
  EXPECT_NE(cache.Get(2), update.Get(2));
}

TEST(KVCacheTest, CloneIsIndependent) {
  auto cache = std::make_unique<KVCache>();
  PlainSetting a(1, 10);
  OtherSetting b(2, 20);
  // Key 2 goes in before key 1, so the later {1, 2} proves iteration by key rather than by
  // insertion.
  cache->Set(&b, false);
  cache->Set(&a, false);
  std::unique_ptr<KVCache> clone = cache->Clone();
  EXPECT_NE(clone->Get(1), cache->Get(1));
  EXPECT_TRUE(clone->Get(2)->Equals(cache->Get(2)));

  // The unchecked cast relies on Clone keeping the concrete type: key 1 was stored from a
  // PlainSetting.
  static_cast<PlainSetting*>(clone->Get(1))->SetValueSlot(99);
  EXPECT_EQ(ValueOf(*cache, 1), 10);
  // The source is destroyed first, so the next read would fail if the clone still leaned on it.
  cache.reset();
  EXPECT_EQ(ValueOf(*clone, 2), 20);

  std::vector<int32_t> keys;
  for (const auto& [key, proxy] : *clone) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int32_t>{1, 2}));
  clone->Clear();
  EXPECT_EQ(clone->size(), 0u);
}

}  // namespace
