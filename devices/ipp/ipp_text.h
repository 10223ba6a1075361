// Text helpers of the IPP device library: IPP and the configuration speak
// UTF-8, the server speaks NUL-terminated UTF-16.
#ifndef DEVICES_IPP_IPP_TEXT_H
#define DEVICES_IPP_IPP_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vxipp {

/// Longest UTF-16 text accepted from the server, terminator excluded.
inline constexpr std::size_t kMaxServerTextUnits = 32767;

/// Converts UTF-8 to UTF-16. False on invalid UTF-8 (overlong forms,
/// surrogates, values past U+10FFFF) or a NUL byte.
[[nodiscard]] bool Utf8ToUtf16(std::string_view in, std::u16string& out);

/// Converts a NUL-terminated UTF-16 text to UTF-8. False on null, on more
/// than kMaxServerTextUnits units, or on an unpaired surrogate.
[[nodiscard]] bool Utf16ToUtf8(const char16_t* in, std::string& out);

/// Lower-cased ASCII letters and digits of \p text; everything else dropped.
/// Names compare in this form when case and punctuation are ignored.
std::string FoldName(std::string_view text);

/// ASCII case-insensitive equality.
[[nodiscard]] bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_TEXT_H
