// A free text as a key's value, and the job-header and feature code made from
// the PPD's code templates.
#include "keysettings/key_note_setting.h"

#include <algorithm>
#include <cstring>

#include "foundation/format.h"
#include "foundation/str_util.h"
#include "keysettings/code_text.h"
#include "keysettings/note_feature_code.h"
#include "keysettings/substitute_placeholder.h"
#include "ppd/number_text.h"
#include "store/base_soup.h"
#include "store/little_endian.h"
#include "store/option_util.h"

namespace {

// Keeps one free text per key and turns it into a binary value, a key-and-value text form and
// printer code. The text enters through the constructor, SetValue or SetText and lives in text_;
// every way out reads it from there. Both kinds of code start at KeyName, convert key, text and
// template together with MakeNoteCodeTexts, and are templates over the character type, so the W
// and A entry points share one body. The header path takes a fixed line from the table below or
// else the record's header template, while the feature path hands its converted texts to
// NoteFeatureCode. GetValue and SetValue must agree on having a soup, because that choice selects
// the binary layout.
struct HeaderLineRow {
  int32_t attribute;
  const char16_t* format;  ///< printf format taking the key name
  bool with_empty_text;    ///< emitted when the text is empty
};

}  // namespace

// Tested in this order; the first attribute the key has decides.
static constexpr HeaderLineRow kHeaderLines[] = {
    {VX_PROP_SECPRINTFLAG, u"%%%% @@DEV=SECUREPRINT", false},
    {VX_PROP_MEMBERFLAG, u"%%%%DeptPassword: <%s>", true},
    {VX_PROP_RESUMEFLAG, u"%%%%PersPassword: <%s>", true},
    {VX_PROP_TIMETOPRINT, u"%%%%KORPrintTime: <%s>", true},
};

// The notes' own version of UTF-8 support starts here.
static constexpr int32_t kFirstUtf8NoteVersion = 3;

// A negative maximum would become a huge number in the unsigned casts of FieldBytes and GetValue,
// so -5 is raised to 0 here, before state_ is set.
static NoteState Checked(NoteState state) {
  state.max_length = std::max(state.max_length, 0);
  return state;
}

CKeyNoteSetting::CKeyNoteSetting(SoupSlotID key_slot, std::u16string_view text, const NoteState& state,
                                 SoupSlotID text_slot)
    : CKeyBaseSetting(key_slot, -1), text_(text), text_slot_(text_slot), state_(Checked(state)) {}

CKeyNoteSetting::~CKeyNoteSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeyNoteSetting::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<PPDParser::JobNoteFields> fields = record->AsJobNote();
  if (!fields.has_value()) return nullptr;
  const char16_t* text = soup != nullptr ? soup->GetString(fields->default_id) : nullptr;
  const NoteState state{fields->default_id, fields->feature_template_id, fields->header_template_id, fields->number};
  // A string_view cannot be built from a null pointer, so a missing default text is replaced by an
  // empty literal first.
  return std::make_unique<CKeyNoteSetting>(record->NameId(), text != nullptr ? text : u"", state);
}

std::unique_ptr<CKeySetting> CKeyNoteSetting::Clone() const {
  // The copy constructor is protected, which std::make_unique cannot reach, hence the plain new.
  return std::unique_ptr<CKeySetting>(new CKeyNoteSetting(*this));
}

bool CKeyNoteSetting::CompareWith(const CKeySetting* other) const {
  // The cast yields null for a null pointer as well as for another type, so one test covers both
  // before text_ is read. Neither text_slot_ nor the maximum length is compared here.
  const auto* note = dynamic_cast<const CKeyNoteSetting*>(other);
  return note != nullptr && CKeySetting::CompareWith(other) && note->text_ == text_;
}

// A maximum of 20 gives 40 bytes. Even the largest int32_t, 2147483647, doubles to 4294967294 and
// still fits, provided the maximum is not negative, which Checked ensures.
uint32_t CKeyNoteSetting::FieldBytes() const { return 2 * static_cast<uint32_t>(state_.max_length); }

uint32_t CKeyNoteSetting::GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const {
  if (soup != nullptr) {
    const int32_t slot = soup->InternString(text_);
    // Any negative slot is written as -1, that is four bytes of FF, which SetValue reads back as
    // no slot.
    if (buffer != nullptr && size >= 4) StoreLE32(buffer, static_cast<uint32_t>(slot < 0 ? -1 : slot));
    return 4;
  }
  const uint32_t field = FieldBytes();
  if (buffer != nullptr && size >= field) {
    std::memset(buffer, 0, field);
    // The text can be longer than the maximum, since the constructor does not cut it and
    // SetCutText keeps one unit more, so the copy needs its own limit. With a maximum of 4, "ab"
    // fills 8 bytes: 61 00 62 00 and four zeros.
    const size_t units = std::min<size_t>(text_.size(), static_cast<size_t>(state_.max_length));
    for (size_t i = 0; i < units; ++i) {
      // Writing the low byte first by hand keeps the layout the same whatever the host's byte
      // order.
      buffer[2 * i] = static_cast<uint8_t>(text_[i]);
      buffer[2 * i + 1] = static_cast<uint8_t>(text_[i] >> 8);
    }
  }
  return field;
}

uint32_t CKeyNoteSetting::SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) {
  const uint32_t needed = soup != nullptr ? 4 : FieldBytes();
  uint32_t result = 0;
  if (buffer != nullptr && size >= needed) {
    if (soup != nullptr) {
      const auto slot = static_cast<int32_t>(LoadLE32(buffer));
      text_slot_ = slot < 0 ? -1 : slot;
    } else {
      // A field filled to its end has no NUL, so the loop also needs a bound from the buffer. With
      // a maximum of 4, an 8-byte buffer gives min(4, 5) = 4 units and a 10-byte one gives 5.
      const size_t limit = std::min<size_t>(size_t{size} / 2, size_t(state_.max_length) + 1);
      std::u16string text;
      for (size_t i = 0; i < limit; ++i) {
        const auto unit = static_cast<char16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8);
        if (unit == 0) break;
        text.push_back(unit);
      }
      text_ = std::move(text);
    }
    result = needed;
  }
  // This step also follows a rejected buffer, using the slot kept from an earlier call. With a
  // slot of -1, or when the soup has no text for the slot, text_ stays as it was.
  if (soup != nullptr && soup->GetCount() > 0 && text_slot_ >= 0) {
    if (const char16_t* stored = soup->GetString(text_slot_)) text_ = stored;
  }
  return result;
}

uint32_t CKeyNoteSetting::WriteTextForm(CBaseSoup* soup, std::u16string_view value, char16_t* buffer,
                                        uint32_t capacity) const {
  if (soup == nullptr) return 0;
  const char16_t* stored = soup->GetString(key_slot_);
  const std::u16string_view key = stored != nullptr ? stored : u"";
  if (key.empty()) return 0;
  // The 3 stands for the NUL after the key and the two closing ones: a key of 3 units and a value
  // of 4 need 10. Adding in 64 bits keeps the sum from wrapping before SizeOrZero sees it, and a
  // result of 0 suppresses the copy below.
  const uint32_t needed = SizeOrZero(uint64_t{key.size()} + value.size() + 3);
  if (buffer != nullptr && needed != 0 && capacity >= needed) {
    char16_t* out = std::copy(key.begin(), key.end(), buffer);
    *out++ = 0;
    out = std::copy(value.begin(), value.end(), out);
    out[0] = 0;
    out[1] = 0;
  }
  return needed;
}

uint32_t CKeyNoteSetting::GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const {
  return WriteTextForm(soup, text_, buffer, capacity);
}

void CKeyNoteSetting::SetCutText(std::u16string_view value) {
  // One unit past the maximum survives: with a maximum of 4, "abcdef" becomes "abcde". The maximum
  // is widened before 1 is added, so the largest int32_t does not overflow.
  text_ = value.substr(0, size_t(state_.max_length) + 1);
}

int CKeyNoteSetting::SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>*, const char16_t*,
                             const char16_t* value_text) {
  if (soup == nullptr || value_text == nullptr) return 0;
  SetCutText(value_text);
  return 1;
}

const char16_t* CKeyNoteSetting::KeyName(const CKeyContext* context) const {
  if (context == nullptr || context->soup == nullptr) return nullptr;
  const char16_t* key = context->soup->GetString(key_slot_);
  return key != nullptr && key[0] != 0 ? key : nullptr;
}

const char16_t* CKeyNoteSetting::FeatureTemplate(const CKeyContext& context) const {
  return context.soup != nullptr ? context.soup->GetString(state_.feature_template) : nullptr;
}

const char16_t* CKeyNoteSetting::GetInvocation(const CKeyContext* context) const {
  return context != nullptr ? FeatureTemplate(*context) : nullptr;
}

// UTF-8 when the PPD's notes are UTF-8 from the version that brought them and
// this key is marked as one of them.
static uint32_t TextCodePage(const CKeyContext& context, SoupSlotID key_slot) {
  COptionUtil options(context.soup, context.forest);
  const char16_t* version = options.GetOptionText(context.soup->GetPropertySlot(VX_PROP_SPECIALOPTION, true),
                                                  context.soup->GetPropertySlot(VX_PROP_UTF8_VERSION, true));
  // Without a version text, or with one below 3, the context's code page is used even for a key
  // that carries the UTF8 attribute.
  if (version == nullptr || PPDParser::ReadIntegerPrefix(version).value < kFirstUtf8NoteVersion) {
    return context.code_page;
  }
  return KeyHasAttribute(context, key_slot, VX_PROP_UTF8, AttributeScope::kWithFlags) ? CP_UTF8 : context.code_page;
}

// Selects a line template, then replaces the placeholder in it with the text. The fixed lines are
// built to contain that placeholder: for a key "*K" the "Member" row formats to "%%DeptPassword:
// <*K>", and a text of 1234 then turns it into "%%DeptPassword: 1234".
template <class C>
uint32_t CKeyNoteSetting::HeaderCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  const char16_t* key = KeyName(context);
  if (key == nullptr) return 0;
  // User names sent with "*VXFor" are UTF-8 whatever the PPD says.
  const uint32_t text_code_page = std::u16string_view(key) == u"*VXFor" ? CP_UTF8 : TextCodePage(*context, key_slot_);
  // Table order settles ties, so a key with both the "Member" and "TimeToPrint" attributes gets
  // the department password line.
  const auto row = std::find_if(std::begin(kHeaderLines), std::end(kHeaderLines), [&](const HeaderLineRow& line) {
    return KeyHasAttribute(*context, key_slot_, line.attribute, AttributeScope::kOwnList);
  });
  const bool fixed_line = row != std::end(kHeaderLines);
  // This pointer owns the formatted line while templ only borrows it, so it has to live until
  // MakeNoteCodeTexts has read templ.
  const std::unique_ptr<char16_t[]> line = fixed_line ? FormatNew(row->format, key) : nullptr;
  const char16_t* templ = fixed_line ? line.get() : context->soup->GetString(state_.header_template);
  const bool with_empty_text = !fixed_line || row->with_empty_text;
  // A null templ covers both a failed format and a missing header template. An empty text
  // suppresses the secure-print line alone; the other rows and the header template are still
  // written with nothing filled in.
  if (templ == nullptr || (!with_empty_text && text_.empty())) return 0;
  // The key is converted with the context's code page, the text and template with the text's own,
  // which may differ.
  const std::optional<NoteCodeTexts<C>> texts =
      MakeNoteCodeTexts<C>(context->code_page, key, text_code_page, text_, templ);
  if (!texts.has_value()) return 0;
  return SubstitutePlaceholder(texts->key.c_str(), texts->value.c_str(), texts->templ->c_str(), buffer, capacity,
                               PlaceholderEscape::kAsIs);
}

uint32_t CKeyNoteSetting::GetHeaderCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return HeaderCode(context, buffer, capacity);
}

uint32_t CKeyNoteSetting::GetHeaderCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return HeaderCode(context, buffer, size);
}

template <class C>
uint32_t CKeyNoteSetting::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  const char16_t* key = KeyName(context);
  if (key == nullptr) return 0;
  // A missing feature template does not stop here, unlike a missing header template in HeaderCode:
  // the null goes on, so that NoteFeatureCode can write its block for a key without one.
  const std::optional<NoteCodeTexts<C>> texts = MakeNoteCodeTexts<C>(
      context->code_page, key, TextCodePage(*context, key_slot_), text_, FeatureTemplate(*context));
  if (!texts.has_value()) return 0;
  return NoteFeatureCode(*context, key_slot_, *texts, buffer, capacity);
}

uint32_t CKeyNoteSetting::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyNoteSetting::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}

bool CKeyNoteSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>&) const {
  return record != nullptr;
}

// CompareWith is virtual, so a subclass that overrides it also changes the result of Equals and,
// through it, Differs.
bool CKeyNoteSetting::Equals(const CKeyNoteSetting* other) const { return CompareWith(other); }

bool CKeyNoteSetting::Differs(const CKeyNoteSetting* other) const { return !Equals(other); }
