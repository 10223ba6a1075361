// Text conversions of bidictl: UTF-8 on the command line and the terminal,
// UTF-16 on the wire, and keys and values kept on one line.
#ifndef BIDI_TOOLS_BIDICTL_TEXT_OUTPUT_H
#define BIDI_TOOLS_BIDICTL_TEXT_OUTPUT_H

#include <string>
#include <string_view>

/// UTF-8 of \p text; unpaired surrogates become U+FFFD.
std::string Utf8(std::u16string_view text);
/// UTF-16 of \p utf8; invalid bytes become U+FFFD.
std::u16string Wide(std::string_view utf8);
/// \p utf8 with '\' and control characters written as C escapes (\\, \n,
/// \r, \t, \xHH), so that it stays on one line.
std::string OneLine(std::string_view utf8);

#endif  // BIDI_TOOLS_BIDICTL_TEXT_OUTPUT_H
