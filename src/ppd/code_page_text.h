// Decoding of PPD bytes into UTF-16 with a document code page. Lines and hex
// strings of a PPD are decoded through here, so the one fast path for plain
// ASCII lines lives in one place.
#ifndef BIDI_PPD_CODE_PAGE_TEXT_H
#define BIDI_PPD_CODE_PAGE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace PPDParser {

/// Decodes `bytes` with `codePage` (3 = the thread ANSI code page) into
/// `output`, which has room for `bytes.size()` units; returns the number of
/// units written (never more than `bytes.size()`). Invalid bytes become
/// U+FFFD; an unsupported code page gives 0 units.
std::size_t DecodeBytes(std::uint16_t codePage, std::string_view bytes, char16_t* output);

/// As DecodeBytes, appending to `output`.
void AppendDecoded(std::uint16_t codePage, std::string_view bytes, std::u16string& output);

}  // namespace PPDParser

#endif  // BIDI_PPD_CODE_PAGE_TEXT_H
