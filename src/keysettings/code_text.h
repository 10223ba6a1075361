// Text in the two widths of job code: UTF-16 for the wide operations, bytes
// in a code page for the narrow ones, and the copy into a caller's buffer
// that most code operations end with.
#ifndef BIDI_KEYSETTINGS_CODE_TEXT_H
#define BIDI_KEYSETTINGS_CODE_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// \p text in \p code_page, or in UTF-8 when it holds U+FEFF anywhere (the
/// mark is converted with the rest). nullopt when the conversion fails.
std::optional<std::string> NarrowForCodePage(std::uint32_t code_page, std::u16string_view text);

/// \p text as code of unit type C: unchanged for char16_t, NarrowForCodePage
/// for char.
template <class C>
std::optional<std::basic_string<C>> CodeText(std::uint32_t code_page, std::u16string_view text);
template <>
std::optional<std::u16string> CodeText<char16_t>(std::uint32_t code_page, std::u16string_view text);
template <>
std::optional<std::string> CodeText<char>(std::uint32_t code_page, std::u16string_view text);

/// Copies \p text and its NUL into \p buffer.
/// \return length + 1 when \p buffer is null or holds that many units (the
///   text is written then); 0 when the buffer is too small or the text
///   is empty
template <class C>
std::uint32_t CopyCodeOut(std::basic_string_view<C> text, C* buffer, std::uint32_t capacity);

/// \p units as a uint32_t size, 0 when it does not fit in one.
std::uint32_t SizeOrZero(std::uint64_t units);

#endif  // BIDI_KEYSETTINGS_CODE_TEXT_H
