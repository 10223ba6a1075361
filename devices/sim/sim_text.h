// Text conversions of the simulated device library: the configuration file is
// UTF-8, the server speaks NUL-terminated UTF-16.
#ifndef DEVICES_SIM_SIM_TEXT_H
#define DEVICES_SIM_SIM_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vxsim {

/// Longest UTF-16 text accepted from the server, terminator excluded.
inline constexpr std::size_t kMaxServerTextUnits = 32767;

/// Converts UTF-8 to UTF-16.
/// \return false (out unspecified) on invalid UTF-8 or a NUL byte.
[[nodiscard]] bool Utf8ToUtf16(std::string_view in, std::u16string& out);

/// Converts a NUL-terminated UTF-16 text to UTF-8.
/// \return false on null, on more than kMaxServerTextUnits units, or on an
/// unpaired surrogate.
[[nodiscard]] bool Utf16ToUtf8(const char16_t* in, std::string& out);

/// ASCII case-insensitive equality, as host names compare.
[[nodiscard]] bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace vxsim

#endif  // DEVICES_SIM_SIM_TEXT_H
