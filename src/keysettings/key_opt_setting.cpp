// Options of a key from its compiled record, and the option text as code.
#include "keysettings/key_opt_setting.h"

#include <algorithm>

#include "keysettings/code_text.h"
#include "store/option_util.h"

CKeyOptSetting::CKeyOptSetting(SoupSlotID key_slot, SoupSlotID value_slot)
    : CKeyBaseSetting(key_slot, value_slot) {}

CKeyOptSetting::~CKeyOptSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeyOptSetting::Create(CBaseSoup*, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<int16_t> default_id = record->OptionKeyDefault();
  if (!default_id.has_value()) return nullptr;
  return std::make_unique<CKeyOptSetting>(record->NameId(), *default_id);
}

std::unique_ptr<CKeySetting> CKeyOptSetting::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyOptSetting(*this));
}

const char16_t* CKeyOptSetting::GetInvocation(const CKeyContext* context) const {
  if (context == nullptr || context->soup == nullptr || value_slot_ < 0) return nullptr;
  COptionUtil options(context->soup, context->forest);
  return options.GetOptionText(key_slot_, value_slot_);
}

template <class C>
static uint32_t OptionCode(const CKeyOptSetting& setting, const CKeyContext* context, C* buffer,
                           uint32_t capacity) {
  const char16_t* text = setting.GetInvocation(context);
  if (text == nullptr || text[0] == 0) return 0;
  const auto code = CodeText<C>(context->code_page, text);
  if (!code.has_value()) return 0;
  return CopyCodeOut<C>(*code, buffer, capacity);
}

uint32_t CKeyOptSetting::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return OptionCode(*this, context, buffer, capacity);
}

uint32_t CKeyOptSetting::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return OptionCode(*this, context, buffer, size);
}

bool CKeyOptSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const {
  if (record == nullptr) return false;
  const std::optional<PPDParser::OptionKeyFields> fields = record->AsOptionKey();
  if (!fields.has_value()) return false;
  // A record may list 65535 options, so the test for repeats must not be
  // quadratic; a bit per id up to the largest one the record names.
  int16_t largest = -1;
  for (const PPDParser::OptionIds& option : fields->options) largest = std::max(largest, option.keyword);
  std::vector<bool> seen(static_cast<size_t>(largest + 1));
  list.reserve(list.size() + fields->options.size());
  for (const PPDParser::OptionIds& option : fields->options) {
    if (option.keyword < 0 || seen[static_cast<size_t>(option.keyword)]) continue;
    seen[static_cast<size_t>(option.keyword)] = true;
    const int16_t display = option.translation < 0 ? option.keyword : option.translation;
    const int16_t attributes = option.fourth < 0 ? option.value : option.fourth;
    list.emplace_back(std::make_unique<CKeyOptSetting>(record->NameId(), option.keyword), display, option.value,
                      attributes);
  }
  return true;
}

bool CKeyOptSetting::GetOptionSlots(const PPDParser::EntryRecord* record, std::vector<int32_t>& list) const {
  if (record == nullptr) return false;
  const std::optional<PPDParser::OptionKeyFields> fields = record->AsOptionKey();
  if (!fields.has_value()) return false;
  list.insert(list.end(), fields->others.begin(), fields->others.end());
  return true;
}
