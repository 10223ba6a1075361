// A configuration's entry blocks read into key settings and options, and
// the value blocks written from those settings.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "config/cfg_settings.h"
#include "keysettings/key_setting_factory.h"
#include "ppd/entry_record.h"

// True when every text \p setting and \p options name is in a soup of
// \p count strings (-1 naming none, besides for the key): a record naming
// another slot came with another soup, or was damaged.
static bool NamesOnlySoupTexts(const CKeySetting& setting, const std::vector<COptData>& options,
                               SoupSlotID translation, SoupSlotID attributes, uint32_t count) {
  const auto in_soup = [count](SoupSlotID slot) { return slot >= -1 && slot < static_cast<int64_t>(count); };
  if (setting.GetKeySlot() < 0 || !in_soup(setting.GetKeySlot()) || !in_soup(setting.GetValueSlot()) ||
      !in_soup(translation) || !in_soup(attributes)) {
    return false;
  }
  return std::all_of(options.begin(), options.end(), [&](const COptData& option) {
    return in_soup(option.GetSlot()) && in_soup(option.GetTranslationSlot()) && in_soup(option.GetValueSlot()) &&
           in_soup(option.GetAttributeListSlot());
  });
}

int CfgSettings::ApplyKeyBlock(uint32_t slot, KVCache* cache, OptionForest* forest) {
  if (!IsValid() || slot >= kFirstValueSlot || !blocks_.IsPresent(slot)) return 0;
  const std::optional<PPDParser::EntryBlock> block = PPDParser::EntryBlock::From(blocks_.Get(slot));
  if (!block) return 0;
  for (uint32_t index = 0; index < block->RecordCount(); ++index) {
    const std::optional<PPDParser::EntryRecord> record = block->Record(index);
    if (!record) continue;
    const std::unique_ptr<CKeyBaseSetting> setting = CreateKeySetting(&soup_, &*record);
    if (setting == nullptr) continue;
    const SoupSlotID key = setting->GetKeySlot();
    const SoupSlotID translation = record->DisplayId() < 0 ? key : SoupSlotID(record->DisplayId());
    std::vector<COptData> options;
    setting->GetOptionList(&*record, options);
    // Settings naming texts the soup lacks would be a model half made of
    // nothing: the block is not used.
    if (!NamesOnlySoupTexts(*setting, options, translation, record->AttributeListId(), soup_.GetCount())) {
      return 0;
    }
    if (cache != nullptr) cache->Set(setting.get(), false);
    if (forest != nullptr) {
      forest->SetKeyData(key, CKeyData(key, translation, record->AttributeListId()));
      forest->AddOptions(key, std::move(options));
    }
  }
  return 1;
}

// Entry records of string-soup type carry texts that the values of soup
// settings name in a scratch soup of their own.
static constexpr uint32_t kStringSoupType = 4;

uint32_t CfgSettings::WriteValues(uint32_t slot, uint8_t* buffer, uint32_t size) {
  if (!IsValid() || slot >= kFirstValueSlot || !blocks_.IsPresent(slot)) return 0;
  const std::optional<PPDParser::EntryBlock> block = PPDParser::EntryBlock::From(blocks_.Get(slot));
  if (!block) return 0;
  std::unique_ptr<Soup> scratch;
  if (block->TypeCount(kStringSoupType) != 0) scratch = std::make_unique<Soup>();
  if (buffer != nullptr) {
    // The scratch soup receives every setting's texts in one fixed order.
    for (const auto& [key, proxy] : settings_) {
      if (proxy.GetSetting() != nullptr) proxy.GetSetting()->GetValue(scratch.get(), nullptr, 0);
    }
  }
  uint64_t total = 0;
  uint32_t position = 0;
  for (uint32_t index = 0; index < block->RecordCount(); ++index) {
    const std::optional<PPDParser::EntryRecord> record = block->Record(index);
    const CKeySetting* setting = record ? settings_.Get(record->NameId()) : nullptr;
    if (setting == nullptr) continue;
    const uint32_t needed = setting->GetValue(scratch.get(), nullptr, 0);
    total += needed;
    // Each value gets exactly its own field, never the rest of the block.
    if (buffer != nullptr && needed <= size - position) {
      position += setting->GetValue(scratch.get(), buffer + position, needed);
    }
  }
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

void CfgSettings::StoreValueBlocks() {
  static constexpr std::pair<uint32_t, uint32_t> kValueSlotOfEntrySlot[] = {{5, 9}, {3, 7}, {4, 8}};
  for (const auto& [entry_slot, value_slot] : kValueSlotOfEntrySlot) {
    const uint32_t size = WriteValues(entry_slot, nullptr, 0);
    if (size == 0 || !blocks_.Alloc(value_slot, size)) continue;
    blocks_.SetSize(value_slot, WriteValues(entry_slot, blocks_.Get(value_slot).data(), size));
  }
}
