// Writing a data set's settings text once, and merging those of several.
#include "connection/data_set_text.h"

#include <algorithm>

#include "connection/held_configuration.h"
#include "store/kv_cache.h"

// A setting's text size, 0 for none.
static std::uint32_t SizeOf(const CKeySetting* setting, CBaseSoup* soup) {
  return setting != nullptr ? setting->GetText(soup, nullptr, 0) : 0;
}

DataSetText DataSetText::FromSettings(const KVCache& settings, CBaseSoup* soup) {
  // Sized first, so that the text takes no more memory than it needs: it
  // stays with the connection as long as the data set does.
  std::uint64_t total = 0;
  for (const auto& [key, proxy] : settings) {
    const std::uint32_t size = SizeOf(proxy.GetSetting(), soup);
    if (total + size <= kMaxSettingsTextUnits) total += size;
  }
  DataSetText text;
  text.units_.reserve(total);
  text.blocks_.reserve(settings.size());
  for (const auto& [key, proxy] : settings) {
    const CKeySetting* setting = proxy.GetSetting();
    if (setting == nullptr) continue;
    const std::size_t start = text.units_.size();
    const std::uint32_t size = SizeOf(setting, soup);
    if (start + size <= kMaxSettingsTextUnits) {
      text.units_.resize(start + size);
      // A setting that does not write what it asked room for leaves its block empty.
      if (size != 0 && setting->GetText(soup, text.units_.data() + start, size) != size) text.units_.resize(start);
    }
    text.blocks_.push_back({key, static_cast<std::uint32_t>(start)});
  }
  return text;
}

DataSetText DataSetText::Read(const CfgSettingsManager::Pin& pin, const KVCache& settings) {
  if (settings.size() == 0) return {};
  // The settings name texts of the configuration's soup, which applying
  // them loaded; they are only read here.
  HeldConfiguration held(pin, HoldMode::kShared);
  CBaseSoup* soup = held.get() != nullptr ? held.get()->GetLoadedSoup() : nullptr;
  if (soup == nullptr) return {};
  return FromSettings(settings, soup);
}

std::span<const char16_t> DataSetText::BlockUnits(std::size_t index) const {
  const std::size_t end = index + 1 < blocks_.size() ? blocks_[index + 1].start : units_.size();
  return std::span<const char16_t>(units_).subspan(blocks_[index].start, end - blocks_[index].start);
}

void DataSetText::Append(std::int32_t key, std::span<const char16_t> units) {
  const std::size_t start = units_.size();
  if (start + units.size() <= kMaxSettingsTextUnits) units_.insert(units_.end(), units.begin(), units.end());
  blocks_.push_back({key, static_cast<std::uint32_t>(start)});
}

DataSetText DataSetText::Merge(std::span<const DataSetText* const> layers) {
  DataSetText merged;
  std::vector<std::size_t> next(layers.size(), 0);
  // Each round takes the smallest key any layer still holds, from the last
  // layer holding it, and steps past it in every layer.
  for (;;) {
    const DataSetText* from = nullptr;
    std::size_t from_index = 0;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
      const DataSetText* text = layers[layer];
      if (text == nullptr || next[layer] == text->blocks_.size()) continue;
      const std::size_t index = next[layer];
      if (from == nullptr || text->blocks_[index].key <= from->blocks_[from_index].key) {
        from = text;
        from_index = index;
      }
    }
    if (from == nullptr) return merged;
    const std::int32_t key = from->blocks_[from_index].key;
    merged.Append(key, from->BlockUnits(from_index));
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
      const DataSetText* text = layers[layer];
      if (text != nullptr && next[layer] < text->blocks_.size() && text->blocks_[next[layer]].key == key) ++next[layer];
    }
  }
}
