// DataSetText: what one data set answers BiDiGetData with, written when the
// data set is fetched: one block per setting (key, NUL, value, NUL, NUL) in
// key-slot order, and where each setting's block starts. An answer is then
// a copy, and an answer for several data sets a merge of their blocks by
// key; neither converts a setting again nor reads the configuration.
#ifndef BIDI_CONNECTION_DATA_SET_TEXT_H
#define BIDI_CONNECTION_DATA_SET_TEXT_H

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "config/cfg_settings_manager.h"

class CBaseSoup;
class KVCache;

/// Most units an answer may hold before its final NUL: it is sent as one
/// counted array whose count is a signed 32-bit number.
inline constexpr std::uint64_t kMaxSettingsTextUnits = std::numeric_limits<std::int32_t>::max() - 1;

class DataSetText {
 public:
  DataSetText() = default;

  /// The blocks of \p settings with their texts from \p soup. A setting
  /// whose text is empty keeps an empty block, so that in a merge it still
  /// hides another data set's block for its key. Settings that would take
  /// the text past kMaxSettingsTextUnits are left out.
  static DataSetText FromSettings(const KVCache& settings, CBaseSoup* soup);
  /// FromSettings with the soup of the configuration of \p pin, held shared
  /// for the read; no texts when the configuration or its soup is missing.
  static DataSetText Read(const CfgSettingsManager::Pin& pin, const KVCache& settings);
  /// The blocks of all \p layers by key; for a key several layers hold, the
  /// last such layer's block. Null layers are skipped.
  static DataSetText Merge(std::span<const DataSetText* const> layers);

  /// The blocks one after another, without a final NUL.
  std::span<const char16_t> Units() const { return units_; }
  /// Number of settings, empty blocks included.
  std::size_t Settings() const { return blocks_.size(); }

 private:
  struct Block {
    std::int32_t key;
    std::uint32_t start;  // into units_; the block ends where the next starts
  };

  std::span<const char16_t> BlockUnits(std::size_t index) const;
  void Append(std::int32_t key, std::span<const char16_t> units);

  std::vector<char16_t> units_;
  std::vector<Block> blocks_;  // in key order
};

#endif  // BIDI_CONNECTION_DATA_SET_TEXT_H
