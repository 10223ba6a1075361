// The value-holding behaviour shared by every key setting family.
#include "store/key_setting.h"

#include <cstring>
#include <string>
#include <typeinfo>

#include "store/base_soup.h"
#include "store/key_forest.h"
#include "store/little_endian.h"

// Bytes of the binary value form.
static constexpr uint32_t kValueSize = 4;

CKeySetting::CKeySetting(SoupSlotID key_slot, SoupSlotID value_slot)
    : key_slot_(key_slot), value_slot_(value_slot) {}

CKeySetting::~CKeySetting() = default;

// Differs goes through Equals and Equals through CompareWith, all virtual, so a family that
// overrides CompareWith changes all three answers.
bool CKeySetting::Equals(const CKeySetting* other) const { return CompareWith(other); }

bool CKeySetting::Differs(const CKeySetting* other) const { return !Equals(other); }

bool CKeySetting::CompareWith(const CKeySetting* other) const {
  // The null test must come first, because typeid of a dereferenced null polymorphic pointer
  // throws std::bad_typeid. Fields added by a derived class are not compared here.
  return other != nullptr && typeid(*this) == typeid(*other) && key_slot_ == other->key_slot_ &&
         value_slot_ == other->value_slot_;
}

uint32_t CKeySetting::GetValue(CBaseSoup*, uint8_t* buffer, uint32_t size) const {
  if (buffer != nullptr && size >= kValueSize) {
    const int32_t value = value_slot_ < 0 ? -1 : int32_t{value_slot_};
    StoreLE32(buffer, static_cast<uint32_t>(value));
  }
  // Returned even when nothing was written, so a caller must check its own buffer and size to know
  // whether the value was stored.
  return kValueSize;
}

uint32_t CKeySetting::SetValue(CBaseSoup*, const uint8_t* buffer, uint32_t size) {
  if (buffer == nullptr || size < kValueSize) return 0;
  const auto value = static_cast<int32_t>(LoadLE32(buffer));
  // Bytes FE FF FF FF load as -2 and are kept as -1; a non-negative slot is taken without asking a
  // soup whether it exists.
  value_slot_ = value < 0 ? -1 : value;
  return kValueSize;
}

// The soup's text of a slot, or the empty text when there is none.
static const char16_t* TextOrEmpty(CBaseSoup* soup, SoupSlotID slot) {
  const char16_t* text = soup != nullptr && slot >= 0 ? soup->GetString(slot) : nullptr;
  return text != nullptr ? text : u"";
}

uint32_t CKeySetting::GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const {
  const char16_t* key = TextOrEmpty(soup, key_slot_);
  const char16_t* value = TextOrEmpty(soup, value_slot_);
  const size_t key_units = std::char_traits<char16_t>::length(key) + 1;
  if (key_units == 1) return 0;
  const size_t value_units = std::char_traits<char16_t>::length(value) + 1;
  // Both counts already include their NUL and the extra 1 is the closing NUL: a 6-character key
  // and a 4-character value need 7 + 5 + 1 = 13, the last NUL going to index 12.
  const auto needed = static_cast<uint32_t>(key_units + value_units + 1);
  if (buffer != nullptr && needed <= capacity) {
    std::memcpy(buffer, key, key_units * sizeof(char16_t));
    std::memcpy(buffer + key_units, value, value_units * sizeof(char16_t));
    buffer[needed - 1] = 0;
  }
  return needed;
}

int CKeySetting::SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest,
                         const char16_t*, const char16_t* value_text) {
  if (soup == nullptr || forest == nullptr || value_text == nullptr) return 0;
  // Options are matched by slot, not by characters, so the text needs a slot in this soup before
  // FindOption can look for it.
  const SoupSlotID slot = soup->Intern(value_text);
  if (slot < 0 || forest->FindOption(key_slot_, slot) == nullptr) return 0;
  value_slot_ = slot;
  return 1;
}

void CKeySetting::Hook() {}

std::unique_ptr<CKeySetting> CloneSetting(const CKeySetting* setting) {
  return setting != nullptr ? setting->Clone() : nullptr;
}
