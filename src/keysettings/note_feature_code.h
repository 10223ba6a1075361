// The feature block of a text-valued key: the attribute rows that suppress it
// or switch it to the encrypted form, and the block itself. Shared by the
// note setting and the colour-management text setting, which differ only in
// the key name and value they put in.
#ifndef BIDI_KEYSETTINGS_NOTE_FEATURE_CODE_H
#define BIDI_KEYSETTINGS_NOTE_FEATURE_CODE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keysettings/key_context.h"
#include "store/soup_slot_id.h"

/// Where an attribute of a key is looked for.
enum class AttributeScope {
  kOwnList,    ///< the key's own attribute list
  kWithFlags,  ///< first the key's option of "*DAVFlags", then its own list
};

/// Whether key \p key_slot carries the attribute of property \p attribute
/// in the context's forest. False without soup or forest.
bool KeyHasAttribute(const CKeyContext& context, SoupSlotID key_slot, int32_t attribute, AttributeScope scope);

/// A note's texts as job code of unit type C.
template <class C>
struct NoteCodeTexts {
  std::basic_string<C> key;
  std::basic_string<C> value;
  std::optional<std::basic_string<C>> templ;  ///< none without a template
};

/// The key in \p key_code_page, the value and the template in
/// \p text_code_page (each in UTF-8 when it holds U+FEFF); unchanged for
/// char16_t. nullopt when a conversion fails.
/// \param [in] templ null for none
template <class C>
std::optional<NoteCodeTexts<C>> MakeNoteCodeTexts(uint32_t key_code_page, std::u16string_view key,
                                                  uint32_t text_code_page, std::u16string_view value,
                                                  const char16_t* templ);

/// The feature code of key \p key_slot with \p texts.
///
/// The key's first attribute among "Encrypt", "Member", "Resume",
/// "TimeToPrint" decides: "Encrypt" gives the encrypted form, the others
/// nothing. Without any of them, "NoSetupTxt" (also through "*DAVFlags")
/// gives nothing, a non-empty template with an empty value gives nothing,
/// and otherwise the block is FormatFeature(key, value, the template with the
/// value PostScript-escaped at "<KEY>"), "%%EmptyOption" without template.
///
/// The encrypted form takes the process-wide OEM plug-in under its lock and
/// puts EncryptForOutput of the value in place of the value, both in the
/// option and in the template. 0 without a plug-in or its key.
/// \return as FormatFeature; 0 when there is nothing to emit
template <class C>
uint32_t NoteFeatureCode(const CKeyContext& context, SoupSlotID key_slot, const NoteCodeTexts<C>& texts, C* buffer,
                         uint32_t capacity);

#endif  // BIDI_KEYSETTINGS_NOTE_FEATURE_CODE_H
