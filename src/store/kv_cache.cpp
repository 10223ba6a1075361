// Per-key current values with private clones.
#include "store/kv_cache.h"

KVCache::~KVCache() = default;

std::unique_ptr<KVCache> KVCache::Clone() const {
  auto copy = std::make_unique<KVCache>();
  copy->entries_ = entries_;  // CKeyProxy copies clone their settings
  return copy;
}

void KVCache::Hook() {}

void KVCache::Set(const CKeySetting* setting, bool only_existing) {
  if (setting == nullptr || setting->GetKeySlot() < 0) return;
  const SoupSlotID key = setting->GetKeySlot();
  if (only_existing && Get(key) == nullptr) return;
  // Clone before the entry's old setting goes: the caller may have passed it.
  std::unique_ptr<CKeySetting> copy = setting->Clone();
  entries_[key].Reset(std::move(copy));
}

CKeySetting* KVCache::Get(SoupSlotID key_slot) {
  const auto found = entries_.find(key_slot);
  return found != entries_.end() ? found->second.GetSetting() : nullptr;
}

const CKeySetting* KVCache::Get(SoupSlotID key_slot) const {
  return const_cast<KVCache*>(this)->Get(key_slot);
}

void KVCache::Merge(const KVCache& other, bool only_existing) {
  for (const auto& [key, proxy] : other.entries_) Set(proxy.GetSetting(), only_existing);
}

void KVCache::Clear() { entries_.clear(); }
