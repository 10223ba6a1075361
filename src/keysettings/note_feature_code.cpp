// Feature blocks of text-valued keys and their attribute rows.
#include "keysettings/note_feature_code.h"

#include <vector>

#include "keysettings/code_text.h"
#include "keysettings/encrypt_for_output.h"
#include "keysettings/format_feature.h"
#include "keysettings/substitute_placeholder.h"
#include "oem/oem_interface_lock.h"
#include "store/base_soup.h"
#include "store/option_util.h"

namespace {

// Turns a text-valued key into its feature block, as bytes or as wide characters. The wide texts
// are converted together first; then the key's attributes choose between no block, the plain value
// and an encrypted value. Both emitting routes end in one block builder, which fills the template
// before formatting, so option and template carry the same value. Code is measured with a null
// buffer before it is written, and 0 stands for nothing to emit as well as for a failed step.
struct FeatureFlagRow {
  int32_t attribute;
  bool encrypted;  ///< false: the key has no feature code
};

}  // namespace

// Tested in this order; the first attribute the key has decides.
static constexpr FeatureFlagRow kFeatureFlags[] = {
    {VX_PROP_ENCRYPTFLAG, true},
    {VX_PROP_MEMBERFLAG, false},
    {VX_PROP_RESUMEFLAG, false},
    {VX_PROP_TIMETOPRINT, false},
};

// The lookups pass true, which adds a text the soup does not hold yet, so even this query can
// change the soup. Slot -1 stands for no flags key, and a result other than 1 counts as not
// carrying the attribute.
bool KeyHasAttribute(const CKeyContext& context, SoupSlotID key_slot, int32_t attribute, AttributeScope scope) {
  if (context.soup == nullptr) return false;
  COptionUtil options(context.soup, context.forest);
  const int32_t flags_key =
      scope == AttributeScope::kWithFlags ? context.soup->GetPropertySlot(VX_PROP_PPXFLAGS, true) : SoupSlotID(-1);
  return options.HasAttribute(flags_key, key_slot, context.soup->GetPropertySlot(attribute, true)) == 1;
}

template <class C>
std::optional<NoteCodeTexts<C>> MakeNoteCodeTexts(uint32_t key_code_page, std::u16string_view key,
                                                  uint32_t text_code_page, std::u16string_view value,
                                                  const char16_t* templ) {
  auto key_code = CodeText<C>(key_code_page, key);
  auto value_code = CodeText<C>(text_code_page, value);
  if (!key_code.has_value() || !value_code.has_value()) return std::nullopt;
  NoteCodeTexts<C> texts{std::move(*key_code), std::move(*value_code), std::nullopt};
  // A null template stays nullopt and is no failure; a template that is given but cannot be
  // converted fails the whole set.
  if (templ != nullptr) {
    texts.templ = CodeText<C>(text_code_page, templ);
    if (!texts.templ.has_value()) return std::nullopt;
  }
  return texts;
}

// The header only declares the template, so each unit type that callers use has to be instantiated
// here to link.
template std::optional<NoteCodeTexts<char>> MakeNoteCodeTexts(uint32_t, std::u16string_view, uint32_t,
                                                              std::u16string_view, const char16_t*);
template std::optional<NoteCodeTexts<char16_t>> MakeNoteCodeTexts(uint32_t, std::u16string_view, uint32_t,
                                                                  std::u16string_view, const char16_t*);

// FormatFeature of \p option with the template, \p option escaped into it, as
// code; the "%%EmptyOption" block without a template.
template <class C>
static uint32_t FeatureBlock(const NoteCodeTexts<C>& texts, const std::basic_string<C>& option, C* buffer,
                             uint32_t capacity) {
  const C* templ = texts.templ.has_value() ? texts.templ->c_str() : nullptr;
  const C* key = texts.key.c_str();
  const uint32_t code_size =
      SubstitutePlaceholder(key, option.c_str(), templ, static_cast<C*>(nullptr), 0, PlaceholderEscape::kPostScript);
  // The extra unit keeps the code a terminated, empty string when there is no template and the
  // measured size is 0.
  std::vector<C> code(code_size + 1, C{0});
  if (code_size != 0 &&
      SubstitutePlaceholder(key, option.c_str(), templ, code.data(), code_size, PlaceholderEscape::kPostScript) == 0) {
    return 0;
  }
  return FormatFeature(key, option.c_str(), code.data(), buffer, capacity);
}

template <class C>
static uint32_t EncryptedFeatureCode(const NoteCodeTexts<C>& texts, C* buffer, uint32_t capacity) {
  // The lock lives until the return, so the measuring and the writing call use the same plug-in
  // under one hold.
  const OEMInterfaceLock lock;
  if (lock.get() == nullptr) return 0;
  const uint32_t size = EncryptForOutput(lock.get(), texts.value.c_str(), static_cast<C*>(nullptr), 0);
  if (size == 0) return 0;
  std::basic_string<C> encrypted(size, C{0});
  const uint32_t length = EncryptForOutput(lock.get(), texts.value.c_str(), encrypted.data(), size);
  if (length == 0) return 0;
  encrypted.resize(length);
  return FeatureBlock(texts, encrypted, buffer, capacity);
}

template <class C>
uint32_t NoteFeatureCode(const CKeyContext& context, SoupSlotID key_slot, const NoteCodeTexts<C>& texts, C* buffer,
                         uint32_t capacity) {
  // The first match ends the search even when it yields nothing: a key with both "Encrypt" and
  // "Member" is encrypted because that row comes first.
  for (const FeatureFlagRow& row : kFeatureFlags) {
    if (!KeyHasAttribute(context, key_slot, row.attribute, AttributeScope::kOwnList)) continue;
    return row.encrypted ? EncryptedFeatureCode(texts, buffer, capacity) : 0;
  }
  // Asked only after the rows above, so "Encrypt" wins over "NoSetupTxt".
  if (KeyHasAttribute(context, key_slot, VX_PROP_NOSETUPTXT, AttributeScope::kWithFlags)) return 0;
  if (texts.templ.has_value() && !texts.templ->empty() && texts.value.empty()) return 0;
  return FeatureBlock(texts, texts.value, buffer, capacity);
}

template uint32_t NoteFeatureCode(const CKeyContext&, SoupSlotID, const NoteCodeTexts<char>&, char*, uint32_t);
template uint32_t NoteFeatureCode(const CKeyContext&, SoupSlotID, const NoteCodeTexts<char16_t>&, char16_t*,
                                  uint32_t);
