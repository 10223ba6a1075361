// Colour-management texts: byte-per-character UTF-8 kept as it came, with
// the mark spelled out so that it survives code-page conversions.
#include "keysettings/key_tintguard_bidi.h"

#include "keysettings/note_feature_code.h"

// The UTF-8 byte-order mark read one byte per character.
static constexpr std::u16string_view kUtf8MarkBytes = u"\u00EF\u00BB\u00BF";

// Keeps a note text whose characters each stand for one byte, and turns it into feature code.
// SetText and FeatureCode form a pair: the first rewrites a leading byte-order mark as plain ASCII
// letters, the second takes those letters off again before the text goes into the job. Both must
// therefore use the same marker, kUtf8MarkText. The wide and narrow getters share one template and
// differ in the character type alone.
CKeyTintguardBiDi::CKeyTintguardBiDi(SoupSlotID key_slot, std::u16string_view text, const NoteState& state,
                                     SoupSlotID text_slot)
    : CKeyNoteSetting(key_slot, text, state, text_slot) {}

CKeyTintguardBiDi::~CKeyTintguardBiDi() = default;

std::unique_ptr<CKeyBaseSetting> CKeyTintguardBiDi::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateNoteSubclass<CKeyTintguardBiDi>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyTintguardBiDi::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyTintguardBiDi(*this));
}

int CKeyTintguardBiDi::SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest,
                               const char16_t* key_text, const char16_t* value_text) {
  if (value_text == nullptr || !std::u16string_view(value_text).starts_with(kUtf8MarkBytes)) {
    return CKeyNoteSetting::SetText(soup, forest, key_text, value_text);
  }
  // Skips the three mark characters and puts the six marker letters in their place: U+00EF U+00BB
  // U+00BF followed by "A" becomes "EFBBBFA".
  const std::u16string marked = kUtf8MarkText + std::u16string(value_text + kUtf8MarkBytes.size());
  return CKeyNoteSetting::SetText(soup, forest, key_text, marked.c_str());
}

std::unique_ptr<char[]> CKeyTintguardBiDi::NarrowText(const char16_t* text) const {
  if (text == nullptr) return nullptr;
  const std::u16string_view wide(text);
  // make_unique zeroes the array, so the extra element is already the terminating NUL.
  auto narrow = std::make_unique<char[]>(wide.size() + 1);
  // U+00C3 becomes the byte C3. No code page is involved, so multi-byte UTF-8 sequences come
  // through unchanged.
  for (size_t i = 0; i < wide.size(); ++i) narrow[i] = static_cast<char>(wide[i] & 0xFF);
  return narrow;
}

template <class C>
uint32_t CKeyTintguardBiDi::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  const char16_t* key = KeyName(context);
  if (key == nullptr || context->forest == nullptr || GetNoteText().empty()) return 0;
  const char16_t* templ = FeatureTemplate(*context);
  if (templ == nullptr) return 0;
  // Printers know these keys without the "~" that keeps them out of the UI.
  std::u16string key_name(key);
  // Drops the character at index 1, so "*~VXSimulation" becomes "*VXSimulation". The edit is made
  // on a copy; the soup's key text stays as it is.
  key_name.erase(1, 1);
  std::u16string_view value = GetNoteText();
  // At most one mark is removed, so a U+FEFF right after "EFBBBF" stays in the value. A text of
  // just "EFBBBF" passed the empty test above and goes on with an empty value.
  if (value.starts_with(kUtf8MarkText)) {
    value.remove_prefix(std::char_traits<char16_t>::length(kUtf8MarkText));
  } else if (value.starts_with(u'\uFEFF')) {
    value.remove_prefix(1);
  }
  const std::optional<NoteCodeTexts<C>> texts =
      MakeNoteCodeTexts<C>(context->code_page, key_name, context->code_page, value, templ);
  if (!texts.has_value()) return 0;
  // The slot is still that of the key with its "~"; the shortened name travels in the texts alone.
  return NoteFeatureCode(*context, key_slot_, *texts, buffer, capacity);
}

uint32_t CKeyTintguardBiDi::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyTintguardBiDi::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}
