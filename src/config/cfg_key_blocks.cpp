// A configuration's entry blocks read into key settings and options, and
// the value blocks written from those settings.
#include <memory>
#include <optional>
#include <vector>

#include "config/cfg_settings.h"
#include "keysettings/key_setting_factory.h"
#include "ppd/entry_record.h"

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
    if (cache != nullptr) cache->Set(setting.get(), false);
    if (forest != nullptr) {
      const SoupSlotID translation = record->DisplayId() < 0 ? key : SoupSlotID(record->DisplayId());
      forest->SetKeyData(key, CKeyData(key, translation, record->AttributeListId()));
      std::vector<COptData> options;
      setting->GetOptionList(&*record, options);
      forest->AddOptions(key, options);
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
