// A configuration's slots, its cache file, and loading the soup and the
// settings on demand (from the cache file, else from the PPD).
#include "config/cfg_settings.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "ppd/file_io_plugin.h"

CfgSettings::CfgSettings(const char16_t* ppd_path, const PPDParser::CBaseFileIOPlugIn* ppd_plugin,
                         PPDParser::CFileIOPlugIn* cache_plugin, const char16_t* resource_name,
                         const PPDParser::CBaseFileIOPlugIn* resource_plugin, CBaseSoup* seed)
    : ppd_path_(ppd_path != nullptr ? ppd_path : u""),
      ppd_plugin_(ppd_plugin),
      resource_name_(resource_name),
      resource_plugin_(resource_plugin),
      cache_(cache_plugin, ppd_path_) {
  if (seed != nullptr) seed_.CopyFrom(seed);
  valid_ = !ppd_path_.empty() && cache_plugin != nullptr ? 1 : 0;
}

CfgSettings::~CfgSettings() = default;

void CfgSettings::FreeBlock(uint32_t slot) {
  blocks_.Free(slot);
  if (slot >= kBlockSlotCount) cache_.Forget();
}

int CfgSettings::AllocBlock(uint32_t slot, uint32_t size) { return blocks_.Alloc(slot, size) ? 1 : 0; }

int CfgSettings::LoadBlock(uint32_t slot) {
  return LoadBlocks(std::span(&slot, 1)) == CacheLoadError::kNone ? 1 : 0;
}

CacheLoadError CfgSettings::LoadBlocks(std::span<const uint32_t> slots) {
  if (!IsValid()) return CacheLoadError::kNoFile;
  if (skip_cache_) return CacheLoadError::kStale;
  const CacheLoadError loaded = cache_.LoadBlocks(slots, blocks_);
  if (loaded == CacheLoadError::kNone) rebuild_reason_ = CacheLoadError::kNone;
  if (cache_.GetHeader()) {
    const CacheIdentity identity = cache_.GetHeader()->GetIdentity();
    code_page_ = identity.code_page;
    locale_id_ = identity.locale_id;
    language_slot_ = identity.language_slot;
    ppd_time_ = identity.modification_time;
  }
  return loaded;
}

int CfgSettings::RequireBlock(uint32_t slot) {
  return IsValid() && LoadSlots(std::span(&slot, 1)) ? 1 : 0;
}

int CfgSettings::SaveCache() {
  if (!IsValid()) return 0;
  return cache_.Save(blocks_, {ppd_time_, code_page_, locale_id_, language_slot_}) ? 1 : 0;
}

// Builds the blocks from the PPD when they cannot be read, and writes them
// to the cache file for the next process.
bool CfgSettings::Rebuild(CacheLoadError reason) {
  rebuild_reason_ = reason;
  if (LoadFromPPD() == 0) return false;
  SaveCache();
  return true;
}

bool CfgSettings::LoadSlots(std::span<const uint32_t> slots) {
  std::vector<uint32_t> absent;
  for (uint32_t slot : slots) {
    if (!blocks_.IsPresent(slot)) absent.push_back(slot);
  }
  // One opening of the cache file for them all; a slot it cannot give
  // makes the configuration rebuild from the PPD.
  if (!absent.empty()) {
    const CacheLoadError loaded = LoadBlocks(absent);
    if (loaded != CacheLoadError::kNone) Rebuild(loaded);
  }
  return std::all_of(slots.begin(), slots.end(), [&](uint32_t slot) { return blocks_.IsPresent(slot); });
}

bool CfgSettings::FillSoup() {
  if (!LoadSlots(std::span(&kSoupSlot, 1))) return false;
  const std::span<const uint8_t> blob = blocks_.Get(kSoupSlot);
  soup_loaded_ = soup_.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())) == 1;
  return soup_loaded_;
}

CBaseSoup* CfgSettings::GetSoup() {
  if (!IsValid()) return nullptr;
  if (soup_loaded_ && soup_.GetCount() > 0) return &soup_;
  if (FillSoup()) return &soup_;
  // A soup blob from the cache file that does not parse is not used.
  if (ReadFromCache() && Rebuild(CacheLoadError::kBadBlock) && FillSoup()) return &soup_;
  return nullptr;
}

bool CfgSettings::FillSettings() {
  // A soup still to be read comes from the same file: one opening for it
  // and the entries.
  std::vector<uint32_t> wanted(std::begin(kEntrySlotOrder), std::end(kEntrySlotOrder));
  if (!soup_loaded_ || soup_.GetCount() == 0) wanted.push_back(kSoupSlot);
  return LoadSlots(wanted) && GetSoup() != nullptr && ApplyKeyBlocks(kEntrySlotOrder) == 1;
}

KVCache* CfgSettings::GetSettings() {
  if (!IsValid()) return nullptr;
  if (settings_.size() > 0) return &settings_;
  if (FillSettings()) return &settings_;
  // Entry blocks from the cache file that do not check out are not used.
  if (ReadFromCache() && Rebuild(CacheLoadError::kBadBlock) && FillSettings()) return &settings_;
  settings_.Clear();
  forest_.Clear();
  return nullptr;
}

int CfgSettings::ApplyKeyBlocks(std::span<const uint32_t> slots) {
  settings_.Clear();
  forest_.Clear();
  if (slots.empty()) return 0;
  int applied = 1;
  for (uint32_t slot : slots) {
    if (ApplyKeyBlock(slot, &settings_, &forest_) == 0) applied = 0;
  }
  return applied;
}
