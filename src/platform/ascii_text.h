// ASCII text widened to UTF-16 directly: most texts of PPDs and cache
// files are ASCII, which needs no code-page converter.
#ifndef BIDI_PLATFORM_ASCII_TEXT_H
#define BIDI_PLATFORM_ASCII_TEXT_H

#include <string_view>

namespace platform {

/// Writes each byte of \p bytes as one unit to \p output (room for
/// bytes.size() units). \return true when every byte is ASCII; otherwise the
/// units written are not the text and the caller converts it.
bool WidenAscii(std::string_view bytes, char16_t* output);

}  // namespace platform

#endif  // BIDI_PLATFORM_ASCII_TEXT_H
