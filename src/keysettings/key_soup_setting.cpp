// A soup as a setting's value, in the blob form of the soup itself.
#include "keysettings/key_soup_setting.h"

#include <cstring>

// Carries a whole string soup as a setting's value: GetValue writes the caller's soup into a byte
// blob and SetValue rebuilds the caller's soup from one, while the setting itself supplies the
// blob size. Both return that size whether or not data moved, so the result serves to size a
// buffer and does not report success. The text calls return 0.
CKeySoupSetting::CKeySoupSetting(SoupSlotID key_slot, int32_t unit_count)
    : CKeyBaseSetting(key_slot, -1), unit_count_(unit_count < 0 ? 0 : unit_count) {}

CKeySoupSetting::~CKeySoupSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeySoupSetting::Create(CBaseSoup*, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<PPDParser::StringSoupFields> fields = record->AsStringSoup();
  if (!fields.has_value()) return nullptr;
  return std::make_unique<CKeySoupSetting>(record->NameId(), fields->number);
}

std::unique_ptr<CKeySetting> CKeySoupSetting::Clone() const {
  auto copy = std::make_unique<CKeySoupSetting>(key_slot_, unit_count_);
  copy->own_soup_.CopyFrom(&own_soup_);
  return copy;
}

bool CKeySoupSetting::CompareWith(const CKeySetting* other) const {
  // The cast also turns a null other into false. Unit counts are not looked at here.
  return dynamic_cast<const CKeySoupSetting*>(other) != nullptr && CKeySetting::CompareWith(other);
}

// A unit count of 100 gives 200 bytes. The constructor raises negative counts to 0, so the largest
// result is 2 x 2147483647 = 4294967294, which still fits in 32 bits.
uint32_t CKeySoupSetting::BlobSize() const { return 2 * static_cast<uint32_t>(unit_count_); }

uint32_t CKeySoupSetting::GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const {
  if (buffer != nullptr && size >= BlobSize()) {
    // Clears the full size, not just BlobSize(), so no earlier buffer content is left behind the
    // serialised data and a null soup gives a zeroed blob.
    std::memset(buffer, 0, size);
    if (soup != nullptr) soup->Serialize(buffer, size);
  }
  return BlobSize();
}

uint32_t CKeySoupSetting::SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) {
  if (buffer != nullptr && size >= BlobSize() && soup != nullptr) soup->Deserialize(buffer, size);
  return BlobSize();
}

uint32_t CKeySoupSetting::GetText(CBaseSoup*, char16_t*, uint32_t) const { return 0; }

int CKeySoupSetting::SetText(CBaseSoup*, KeyForest<SoupSlotID, CKeyData, COptData>*, const char16_t*,
                             const char16_t*) {
  return 0;
}

bool CKeySoupSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>&) const {
  return record != nullptr;
}

// CompareWith is virtual, so a subclass that overrides it changes this result and that of Differs
// too.
bool CKeySoupSetting::Equals(const CKeySoupSetting* other) const { return CompareWith(other); }

bool CKeySoupSetting::Differs(const CKeySoupSetting* other) const { return !Equals(other); }
