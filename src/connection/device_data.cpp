// A connection's device data: recording what a fetch produced, and writing
// the settings of a mask out as the settings text that BiDiGetData returns.
#include "connection/device_data.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "store/base_soup.h"

void DeviceData::Reset() {
  AutoLock lock(lock_);
  settings_.clear();
  fetched_ = 0;
}

void DeviceData::MarkFetched(const KVCache* cache, std::uint32_t bits) {
  AutoLock lock(lock_);
  if (cache != nullptr) {
    for (std::uint32_t bit = 1; bit != 0 && bit <= bits; bit <<= 1)
      if ((bits & bit) != 0) settings_[bit].Merge(*cache, false);
  }
  fetched_ |= bits;
}

std::uint32_t DeviceData::Fetched() {
  AutoLock lock(lock_);
  return fetched_;
}

// The settings text is sent as one counted array whose count is a signed
// 32-bit number.
static constexpr std::uint64_t kMaxExportUnits = std::numeric_limits<std::int32_t>::max() - 1;

// The text buffer starts at this many units per setting, enough for most,
// so that each setting is usually asked for its text once.
static constexpr std::uint64_t kUnitsPerSetting = 48;

// A buffer for \p units units and a final NUL holding the first \p used of
// \p old; null when memory runs out.
static std::unique_ptr<char16_t[]> Grown(const char16_t* old, std::uint64_t used, std::uint64_t units) {
  std::unique_ptr<char16_t[]> grown(new (std::nothrow) char16_t[units + 1]);
  if (grown && used != 0) std::copy(old, old + used, grown.get());
  return grown;
}

// Each setting's text followed by a final NUL, in one pass; \p used receives
// the units before that NUL. Null when there is no text, the texts pass
// kMaxExportUnits or memory runs out.
static std::unique_ptr<char16_t[]> WriteTexts(const KVCache& settings, CBaseSoup* soup,
                                              std::uint64_t& used) {
  used = 0;
  std::uint64_t capacity = std::min(settings.size() * kUnitsPerSetting, kMaxExportUnits);
  std::unique_ptr<char16_t[]> text = Grown(nullptr, 0, capacity);
  if (!text) return nullptr;
  for (const auto& [slot, setting] : settings) {
    if (setting.GetSetting() == nullptr) continue;
    auto room = static_cast<std::uint32_t>(capacity - used);
    std::uint32_t written = setting.GetSetting()->GetText(soup, text.get() + used, room);
    if (written > room) {
      // Not written: make room for it and ask again.
      if (used + written > kMaxExportUnits) return nullptr;
      capacity = std::min(std::max(capacity * 2, used + written), kMaxExportUnits);
      text = Grown(text.get(), used, capacity);
      if (!text) return nullptr;
      room = static_cast<std::uint32_t>(capacity - used);
      written = setting.GetSetting()->GetText(soup, text.get() + used, room);
      // A text that did not fit after all was not written: never step past the buffer.
      if (written > room) break;
    }
    used += written;
  }
  if (used == 0) return nullptr;
  text[used] = u'\0';
  return text;
}

std::unique_ptr<char16_t[]> DeviceData::Export(std::uint32_t mask, CBaseSoup* soup, std::int32_t& count) {
  count = 0;
  if (soup == nullptr) return nullptr;
  AutoLock lock(lock_);
  // One data set's settings are written where they are (no copy per call);
  // several are merged lower bits first, so the highest bit's value wins.
  std::vector<const KVCache*> sets;
  for (const auto& [bit, settings] : settings_)
    if ((bit & mask) != 0) sets.push_back(&settings);
  KVCache merged;
  if (sets.size() > 1) {
    for (const KVCache* settings : sets) merged.Merge(*settings, false);
    sets = {&merged};
  }
  if (sets.empty()) return nullptr;
  std::uint64_t used = 0;
  std::unique_ptr<char16_t[]> text = WriteTexts(*sets.front(), soup, used);
  if (text) count = static_cast<std::int32_t>(used + 1);
  return text;
}
