// The languages a PPD can name in *LanguageVersion, and how naming one sets
// the document's language code, language id and code page.
#ifndef BIDI_PPD_LANGUAGE_H
#define BIDI_PPD_LANGUAGE_H

#include <cstdint>
#include <span>
#include <string_view>

namespace PPDParser {

class CPPDSettings;

/// One row of the language table.
struct LanguageInfo {
  const char16_t* pszCode;  ///< e.g. "en", "zh_hans"
  const char16_t* pszName;  ///< *LanguageVersion value, e.g. "English"
  std::uint16_t nPrimary;
  std::uint16_t nSubLanguage;
  std::uint16_t nLangId;    ///< sublanguage << 10 | primary
};

/// The 18 rows, in search order.
std::span<const LanguageInfo> LanguageTable();

/// Sets the document's language from a *LanguageVersion value: the first row
/// whose name equals `name` ignoring ASCII case gives the language code and
/// id; the code page is the platform's default ANSI code page of that id, or
/// of its primary language with the default sublanguage. False, and nothing
/// changes, for an unknown name or when neither id has a code page.
bool SetLanguage(CPPDSettings& document, std::u16string_view name);

}  // namespace PPDParser

#endif  // BIDI_PPD_LANGUAGE_H
