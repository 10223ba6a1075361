// A connection's device data: recording what a fetch produced, collecting
// the settings of a mask, and writing them out as the settings text that
// BiDiGetData returns.
#include <limits>
#include <new>

#include "connection/bidi_connection.h"
#include "connection/held_configuration.h"

void CBiDiConnection::MarkFetched(const KVCache* cache, std::uint32_t bits) {
  AutoLock lock(lock_);
  if (cache != nullptr) {
    for (std::uint32_t bit = 1; bit != 0 && bit <= bits; bit <<= 1)
      if ((bits & bit) != 0) device_cache_[bit].Merge(*cache, false);
  }
  fetched_mask_ |= bits;
}

int CBiDiConnection::CollectSettings(std::uint32_t mask, KVCache* output) {
  bool queue;
  {
    AutoLock lock(lock_);
    queue = mask != 0 && (fetched_mask_ & mask) == 0;
  }
  if (queue) {
    QueueOperation(mask);
    StartWorker();
  }
  if (output == nullptr || !WaitForData(mask)) return 0;
  AutoLock lock(lock_);
  // In bit order: within one worker pass that is also the order of fetching.
  for (const auto& [bit, settings] : device_cache_)
    if ((bit & mask) != 0) output->Merge(settings, false);
  return 1;
}

// The settings text is sent as one counted array whose count is a signed
// 32-bit number.
static constexpr std::uint64_t kMaxExportUnits = std::numeric_limits<std::int32_t>::max() - 1;

// Sum of the units each setting's text takes; kMaxExportUnits + 1 when the
// sum passes the limit.
static std::uint64_t TextUnits(const KVCache& settings, CBaseSoup* soup) {
  std::uint64_t total = 0;
  for (const auto& [slot, setting] : settings) {
    if (setting.GetSetting() != nullptr) total += setting.GetSetting()->GetText(soup, nullptr, 0);
    if (total > kMaxExportUnits) return kMaxExportUnits + 1;
  }
  return total;
}

// Writes each setting's text into \p buffer (capacity \p units) and a final
// NUL after them; gives the units written before that NUL.
static std::uint32_t WriteTexts(const KVCache& settings, CBaseSoup* soup, char16_t* buffer,
                                std::uint32_t units) {
  std::uint32_t used = 0;
  for (const auto& [slot, setting] : settings) {
    if (setting.GetSetting() == nullptr) continue;
    std::uint32_t written = setting.GetSetting()->GetText(soup, buffer + used, units - used);
    // A text that did not fit was not written: never step past the buffer.
    if (written > units - used) break;
    used += written;
  }
  buffer[used] = u'\0';
  return used;
}

std::unique_ptr<char16_t[]> CBiDiConnection::ExportSettings(std::uint32_t mask, std::int32_t& count) {
  count = 0;
  KVCache settings;
  const bool collected = CollectSettings(mask, &settings) != 0;
  // The settings' slots name texts of the configuration's soup; it stays
  // locked while they are written.
  HeldConfiguration held(description_path_.c_str());
  CfgSettings* configuration = held.get();
  CBaseSoup* soup = configuration ? configuration->GetSoup() : nullptr;
  std::unique_ptr<char16_t[]> text;
  const std::uint64_t units = collected && soup ? TextUnits(settings, soup) : 0;
  if (units != 0 && units <= kMaxExportUnits) {
    text.reset(new (std::nothrow) char16_t[units + 1]);
    if (text) {
      std::uint32_t used = WriteTexts(settings, soup, text.get(), static_cast<std::uint32_t>(units));
      count = static_cast<std::int32_t>(used + 1);
    }
  }
  return text;
}
