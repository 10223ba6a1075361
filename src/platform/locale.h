// The default ANSI code page of a Windows language id (LOCALE_IDEFAULTANSICODEPAGE)
// for the languages the PPD parser knows. Other ids are unknown here on purpose.
#ifndef BIDI_PLATFORM_LOCALE_H
#define BIDI_PLATFORM_LOCALE_H

#include <cstdint>

namespace platform {

/// The default ANSI code page of \p language_id (e.g. 0x0411 -> 932), or 0
/// when the id is not in the table. Thread-safe; no state.
std::uint32_t DefaultAnsiCodePage(std::uint16_t language_id);

}  // namespace platform

#endif  // BIDI_PLATFORM_LOCALE_H
