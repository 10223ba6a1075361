// Code-page conversion between narrow text (bytes in a Windows code page) and
// UTF-16, over glibc iconv.
//
// Reproduces MultiByteToWideChar / WideCharToMultiByte called with no flags:
// bytes that are invalid in the code page become U+FFFD, characters the code
// page cannot hold become "?" (U+FFFD's bytes EF BF BD when the target is
// UTF-8, as the original host does), and one bad unit never loses the rest of
// the text. The few bytes a single-byte code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90 and 0x9D in 1252) map to the C1 control of the same number
// and back, as on the original host. Deliberately left out: best-fit mappings, the default-char
// arguments, MB_ERR_INVALID_CHARS-style strict mode and every code page not
// listed below. Safe on any thread: converters are cached per thread.
#ifndef BIDI_PLATFORM_CODE_PAGE_H
#define BIDI_PLATFORM_CODE_PAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

/// The "thread ANSI code page" (CP_THREAD_ACP); resolved by ThreadAnsiCodePage().
inline constexpr std::uint32_t kThreadAnsiCodePage = 3;
inline constexpr std::uint32_t kUtf8CodePage = 65001;

/// The process-wide ANSI code page: the setting BIDI_ANSI_CODEPAGE when it is
/// a supported code page number (other than 3), else 1252. Read once.
std::uint32_t ThreadAnsiCodePage();

/// True for 1250, 1251, 1252, 1254, 932, 936, 950, 65001 and 3.
bool IsSupportedCodePage(std::uint32_t code_page);

/// What a conversion replaced. Offsets count source units (bytes for narrow
/// input, UTF-16 units for wide input).
struct ConversionReport {
  std::size_t replaced = 0;                         ///< number of replacements made
  std::size_t first_bad = std::string_view::npos;   ///< offset of the first replaced unit
};

/// Converts exactly the \p bytes given (embedded NULs become U+0000; nothing
/// past the end is read) from \p code_page to UTF-16. Invalid or truncated
/// sequences become U+FFFD each, one per undecodable byte.
/// Fails with kUnsupported for an unknown code page, kNoMemory when no
/// converter can be opened. \p report, when given, is written on success.
Result<std::u16string> NarrowToWide(std::uint32_t code_page, std::string_view bytes,
                                    ConversionReport* report = nullptr);

/// Converts exactly the units of \p text from UTF-16 to \p code_page. Each
/// character the code page cannot hold, and each unpaired surrogate, becomes
/// "?" (EF BF BD for UTF-8). Failures and \p report as NarrowToWide.
Result<std::string> WideToNarrow(std::uint32_t code_page, std::u16string_view text,
                                 ConversionReport* report = nullptr);

}  // namespace platform

#endif  // BIDI_PLATFORM_CODE_PAGE_H
