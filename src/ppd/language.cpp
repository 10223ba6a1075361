// The languages of *LanguageVersion and their code pages.
#include "ppd/language.h"

#include <algorithm>
#include <array>

#include "platform/locale.h"
#include "ppd/ascii_fold.h"
#include "ppd/ppd_settings.h"

namespace PPDParser {

// Finds a language by name in a constant table and gives the document its code, id and code page.
// SetLanguage settles all three before its first write, so a failed call leaves the document's
// earlier language whole. LangId puts the sublanguage above the low ten bits: primary 0x04 with
// sublanguage 2 gives 0x0800 | 0x04 = 0x0804.
static constexpr std::uint16_t LangId(std::uint16_t primary, std::uint16_t sub) {
  return static_cast<std::uint16_t>(sub << 10 | primary);
}

// The names are distinct, so at most one row matches. zh_CN and zh_hans share the id 0x0804 and
// differ only in code and name.
static constexpr std::array<LanguageInfo, 18> kLanguages = {{
    {u"en", u"English", 0x09, 1, LangId(0x09, 1)},
    {u"fr", u"French", 0x0C, 1, LangId(0x0C, 1)},
    {u"it", u"Italian", 0x10, 1, LangId(0x10, 1)},
    {u"de", u"German", 0x07, 1, LangId(0x07, 1)},
    {u"es", u"Spanish", 0x0A, 1, LangId(0x0A, 1)},
    {u"pt_BR", u"Portuguese", 0x16, 1, LangId(0x16, 1)},
    {u"nl", u"Dutch", 0x13, 1, LangId(0x13, 1)},
    {u"ja", u"Japanese", 0x11, 1, LangId(0x11, 1)},
    {u"zh_CN", u"Chinese", 0x04, 2, LangId(0x04, 2)},
    {u"zh_hans", u"SimpChinese", 0x04, 2, LangId(0x04, 2)},
    {u"zh_hant", u"TradChinese", 0x04, 1, LangId(0x04, 1)},
    {u"da", u"Danish", 0x06, 1, LangId(0x06, 1)},
    {u"fi", u"Finnish", 0x0B, 1, LangId(0x0B, 1)},
    {u"no", u"Norwegian", 0x14, 1, LangId(0x14, 1)},
    {u"sv", u"Swedish", 0x1D, 1, LangId(0x1D, 1)},
    {u"ru", u"Russian", 0x19, 1, LangId(0x19, 1)},
    {u"tr", u"Turkish", 0x1F, 1, LangId(0x1F, 1)},
    {u"pl", u"Polish", 0x15, 1, LangId(0x15, 1)},
}};

std::span<const LanguageInfo> LanguageTable() { return kLanguages; }

bool SetLanguage(CPPDSettings& document, std::u16string_view name) {
  auto row = std::find_if(kLanguages.begin(), kLanguages.end(),
                          [&](const LanguageInfo& info) { return EqualsIgnoringAsciiCase(info.pszName, name); });
  if (row == kLanguages.end()) return false;
  std::uint16_t lang_id = row->nLangId;
  std::uint32_t code_page = platform::DefaultAnsiCodePage(lang_id);
  // Only a row with sublanguage 2 gets a new id here, 0x0804 becoming 0x0404; for the others the
  // same query is repeated. lang_id changes along with the code page so that the stored pair
  // belongs together.
  if (code_page == 0) {
    lang_id = LangId(row->nPrimary, 1);
    code_page = platform::DefaultAnsiCodePage(lang_id);
  }
  // The document keeps 16 bits, so a larger code page is refused instead of being cut: 65537 would
  // turn into 1.
  if (code_page == 0 || code_page > UINT16_MAX) return false;
  document.m_nCodePage = static_cast<std::uint16_t>(code_page);
  document.m_nLangId = lang_id;
  document.m_pszLanguage = row->pszCode;
  return true;
}

}  // namespace PPDParser
