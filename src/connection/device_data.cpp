// A connection's device data: recording the text each fetch produced, and
// answering a mask with the texts of its data sets.
#include "connection/device_data.h"

#include <array>
#include <new>
#include <span>

void DeviceData::Reset() {
  AutoLock lock(lock_);
  texts_.clear();
  fetched_ = 0;
}

void DeviceData::MarkFetched(const DataSetText& text, std::uint32_t bits) {
  AutoLock lock(lock_);
  fetched_ |= bits;
  if (text.Settings() == 0) return;
  for (std::uint32_t bit = 1; bit != 0 && bit <= bits; bit <<= 1) {
    if ((bits & bit) == 0) continue;
    auto [kept, added] = texts_.try_emplace(bit, text);
    if (added) continue;
    const DataSetText* layers[] = {&kept->second, &text};
    kept->second = DataSetText::Merge(layers);
  }
}

std::uint32_t DeviceData::Fetched() {
  AutoLock lock(lock_);
  return fetched_;
}

std::u16string DeviceData::Export(std::uint32_t mask) {
  AutoLock lock(lock_);
  // Lower bits first, so that the highest bit's block wins a merge. Texts
  // are kept per single bit, so 32 layers at most.
  std::array<const DataSetText*, 32> kept{};
  std::size_t count = 0;
  for (const auto& [bit, text] : texts_)
    if ((bit & mask) != 0 && count < kept.size()) kept[count++] = &text;
  if (count == 0) return {};
  const std::span<const DataSetText* const> layers(kept.data(), count);
  try {
    DataSetText merged;
    if (layers.size() > 1) merged = DataSetText::Merge(layers);
    const std::span<const char16_t> units = layers.size() > 1 ? merged.Units() : layers.front()->Units();
    if (units.empty()) return {};
    std::u16string answer;
    answer.reserve(units.size() + 1);
    answer.append(units.data(), units.size());
    answer.push_back(u'\0');
    return answer;
  } catch (const std::bad_alloc&) {
    return {};
  }
}
