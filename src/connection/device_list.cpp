// Device lists onto the option model.
#include "connection/device_list.h"

#include <cstddef>
#include <optional>
#include <string>

#include "config/block_slots.h"
#include "connection/held_configuration.h"
#include "store/key_forest.h"
#include "vxdevice/vxdevice.h"

SoupSlotID LookupDeviceKey(CBaseSoup* soup, std::u16string_view device_key) {
  if (device_key.empty() || soup == nullptr) return -1;
  std::u16string keyword = u"*";
  for (char16_t c : device_key)
    if (c != u' ') keyword += c;
  return soup->InternString(std::move(keyword));
}

// Adds to \p output the setting of each property \p settings holds; the
// properties' keywords are interned as needed.
static void AddSettingsByProperty(KVCache& output, KVCache& settings, CBaseSoup* soup,
                                  std::span<const std::int32_t> properties) {
  for (std::int32_t property : properties) {
    const SoupSlotID slot = soup->GetPropertySlot(property, true);
    if (slot < 0) continue;
    if (const CKeySetting* setting = settings.Get(slot)) output.Set(setting, false);
  }
}

// The text of a record field, or nullopt when the library left it without
// a terminator inside the field.
static std::optional<std::u16string_view> FieldText(const char16_t* field, std::size_t capacity) {
  std::u16string_view all(field, capacity);
  std::size_t end = all.find(u'\0');
  if (end == std::u16string_view::npos) return std::nullopt;
  return all.substr(0, end);
}

// Sets the configuration's setting for one record's key from its value and
// keeps the result in \p output when the setting accepts the value.
static void ApplyRecord(const VXKeyVal& record, CBaseSoup* soup, KVCache& settings,
                        OptionForest& forest, KVCache& output) {
  auto key = FieldText(record.key, kVXKeyChars);
  auto value = FieldText(record.value, kVXValueChars);
  if (!key || !value) return;
  const SoupSlotID slot = LookupDeviceKey(soup, *key);
  if (slot < 0) return;
  const CKeySetting* setting = settings.Get(slot);
  if (setting == nullptr) return;
  std::unique_ptr<CKeySetting> clone = setting->Clone();
  if (!clone) return;
  // The fields are terminated inside the record, so their data can be passed on as is.
  if (clone->SetText(soup, &forest, record.key, record.value)) output.Set(clone.get(), false);
}

int ApplyDeviceList(const CfgSettingsManager::Pin& pin, KVCache* output, const VXObList* list,
                    std::span<const std::int32_t> properties) {
  OptionForest forest;
  HeldConfiguration held(pin);
  CfgSettings* configuration = held.get();
  CBaseSoup* soup = nullptr;
  KVCache* settings = nullptr;
  if (configuration) {
    soup = configuration->GetSoup();
    settings = configuration->GetSettings();
    for (std::uint32_t slot = 0; slot < kFirstValueSlot; ++slot)
      (void)configuration->ApplyKeyBlock(slot, nullptr, &forest);
  }
  if (!soup || !settings || !output || !list) return 0;
  AddSettingsByProperty(*output, *settings, soup, properties);
  for (VXObList::Position position = list->GetHeadPosition(); position != nullptr;) {
    const VXObject* record = list->GetNext(position);
    // Lists carry VXKeyVal records only; the device interface has no type tag.
    if (record) ApplyRecord(*static_cast<const VXKeyVal*>(record), soup, *settings, forest, *output);
  }
  return 1;
}

