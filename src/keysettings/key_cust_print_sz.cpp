// The custom print size as a page-property call in job code.
#include "keysettings/key_cust_print_sz.h"

#include "keysettings/code_text.h"
#include "store/base_soup.h"

// Turns the note text into a feature block that passes a print size to a page-property procedure.
// Both public widths share one template, which first rules out a missing key and the text "False",
// then converts key and text to the target width and joins them with fixed ASCII code.
CKeyCustPrintSz::CKeyCustPrintSz(SoupSlotID key_slot, std::u16string_view text, const NoteState& state,
                                 SoupSlotID text_slot)
    : CKeyNoteSetting(key_slot, text, state, text_slot) {}

CKeyCustPrintSz::~CKeyCustPrintSz() = default;

std::unique_ptr<CKeyBaseSetting> CKeyCustPrintSz::Create(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  return CreateNoteSubclass<CKeyCustPrintSz>(soup, record);
}

std::unique_ptr<CKeySetting> CKeyCustPrintSz::Clone() const {
  return std::unique_ptr<CKeySetting>(new CKeyCustPrintSz(*this));
}

// \p text (ASCII) as code of unit type C.
template <class C>
static std::basic_string<C> Ascii(std::string_view text) {
  return std::basic_string<C>(text.begin(), text.end());
}

template <class C>
uint32_t CKeyCustPrintSz::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  const char16_t* key = KeyName(context);
  if (key == nullptr) return 0;
  // Interning the text lets it be compared with "False" by slot number; a negative slot means
  // there is nothing valid to compare.
  const SoupSlotID text_slot = context->soup->InternString(GetNoteText());
  const SoupSlotID false_slot = context->soup->GetPropertySlot(VX_PROP_FALSE, true);
  if (text_slot < 0 || false_slot < 0 || text_slot == false_slot) return 0;
  const auto key_code = CodeText<C>(context->code_page, key);
  const auto size = CodeText<C>(context->code_page, GetNoteText());
  if (!key_code.has_value() || !size.has_value()) return 0;
  // The text appears twice, as the option name and inside the array: "612 792" gives "[ 612 792 0
  // 0 1 ]". The "known" test keeps the call from running on a printer that does not define the
  // procedure.
  const std::basic_string<C> code =
      Ascii<C>("%%BeginFeature: ") + *key_code + Ascii<C>(" ") + *size +
      Ascii<C>("\r\n   userdict /XJXKORsetpageproperties known\r\n    {<< /XJXsetPrintSize [ ") + *size +
      Ascii<C>(" 0 0 1 ] >> XJXKORsetpageproperties} if\r\n%%EndFeature\r\n");
  return CopyCodeOut<C>(code, buffer, capacity);
}

uint32_t CKeyCustPrintSz::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyCustPrintSz::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}
