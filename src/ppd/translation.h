// Decoding of the hex strings PPD option keywords and translations may hold:
// "<48656C6C6F>" stands for the bytes 48 65 6C 6C 6F in the document code page.
#ifndef BIDI_PPD_TRANSLATION_H
#define BIDI_PPD_TRANSLATION_H

#include <cstdint>
#include <string>
#include <string_view>

namespace PPDParser {

/// Copies `text`, replacing each run from `<` to `>` (or to the end of the
/// text) by its bytes decoded with `codePage`. In a run, hex digits of either
/// case pair into bytes; anything else is ignored, as is an odd last digit.
/// A run that decodes to U+0000 ends the result there.
std::u16string DecodeTranslation(std::u16string_view text, std::uint16_t codePage);

}  // namespace PPDParser

#endif  // BIDI_PPD_TRANSLATION_H
