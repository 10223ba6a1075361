// Options of a key from its compiled record, and the option text as code.
#include "keysettings/key_opt_setting.h"

#include <vector>

#include "keysettings/code_text.h"
#include "store/option_util.h"

// Turns the options of a compiled record into settings and gives the chosen option's text as code.
// Create makes one setting from the record's name and default, and GetOptionList makes one for
// each distinct option as its prototype. A setting stores slots, not text, so GetInvocation looks
// the text up in the context's forest and both feature code methods go through that lookup.
// GetOptionList drops repeats with SeenKeywords, whose per-thread bits must be clear again before
// the next record is read.
CKeyOptSetting::CKeyOptSetting(SoupSlotID key_slot, SoupSlotID value_slot)
    : CKeyBaseSetting(key_slot, value_slot) {}

CKeyOptSetting::~CKeyOptSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeyOptSetting::Create(CBaseSoup*, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<int16_t> default_id = record->OptionKeyDefault();
  if (!default_id.has_value()) return nullptr;
  // Widening the 16-bit id keeps its sign, so a default of -1 stays -1 and GetInvocation returns
  // null for it.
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
  // An empty text ends here with 0; otherwise it would be reported as length 1 for its terminator.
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

namespace {

// Keyword ids met in one record: a bit per id (a record may list 65535
// options, so a scan for repeats would be quadratic), kept per thread and
// cleared when the record is done, so reading a record allocates nothing.
class SeenKeywords {
 public:
  explicit SeenKeywords(const PPDParser::EntryRecord& record) : record_(record) {}
  // Walks the record a second time and clears just the ids it lists, which for a short record is
  // far cheaper than resetting all 32768 bits. The record must therefore stay alive and unchanged
  // as long as this object. Being a destructor, it also runs when an exception leaves the loop.
  ~SeenKeywords() {
    std::vector<bool>& bits = Bits();
    for (uint32_t index = 0; index < record_.OptionKeyCount(); ++index) {
      const int16_t id = record_.OptionKeyAt(index).keyword;
      if (id >= 0) bits[static_cast<size_t>(id)] = false;
    }
  }
  SeenKeywords(const SeenKeywords&) = delete;
  SeenKeywords& operator=(const SeenKeywords&) = delete;

  /// True the first time \p id (not negative) is offered.
  bool First(int16_t id) {
    // For a vector of bool, auto gives a proxy to the bit, not a copy, so the assignment below
    // changes the shared vector.
    auto bit = Bits()[static_cast<size_t>(id)];
    if (bit) return false;
    bit = true;
    return true;
  }

 private:
  static std::vector<bool>& Bits() {
    // Indexes 0 to 32767 cover every non-negative int16_t. Two SeenKeywords alive on one thread
    // would share these bits.
    thread_local std::vector<bool> bits(size_t{INT16_MAX} + 1);
    return bits;
  }
  const PPDParser::EntryRecord& record_;
};

}  // namespace

bool CKeyOptSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>& list) const {
  if (record == nullptr || !record->OptionKeyDefault().has_value()) return false;
  const uint32_t count = record->OptionKeyCount();
  list.reserve(list.size() + count);
  SeenKeywords seen(*record);
  for (uint32_t index = 0; index < count; ++index) {
    const PPDParser::OptionIds option = record->OptionKeyAt(index);
    // The sign test has to come first, since First uses the id as an index. Keywords 5, -1, 5, 9
    // give entries for 5 and 9.
    if (option.keyword < 0 || !seen.First(option.keyword)) continue;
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
