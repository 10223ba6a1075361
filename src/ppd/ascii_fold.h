// ASCII-only case folding of UTF-16 text: PPD keywords and language names
// compare with A-Z equal to a-z and nothing else folded.
#ifndef BIDI_PPD_ASCII_FOLD_H
#define BIDI_PPD_ASCII_FOLD_H

#include <algorithm>
#include <string_view>

namespace PPDParser {

/// `c` with A-Z mapped to a-z.
inline char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

/// True when `a` and `b` are equal but for the case of ASCII letters.
inline bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

}  // namespace PPDParser

#endif  // BIDI_PPD_ASCII_FOLD_H
