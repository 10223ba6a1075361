// FormatFeature: one "%%BeginFeature" block of PostScript job code, the unit
// in which key settings emit the code of a key's value.
#ifndef BIDI_KEYSETTINGS_FORMAT_FEATURE_H
#define BIDI_KEYSETTINGS_FORMAT_FEATURE_H

#include <cstdint>

/// Fixed characters a block may add to its key, option and code: the longer
/// template's 50 (61 with an empty code) and the NUL, with room to spare.
inline constexpr std::uint32_t kFeatureBlockMargin = 62;

/// Writes "%%BeginFeature: KEY OPTION", then "  CODE" (or "  %%EmptyOption"
/// when the code is empty or null), then "%%EndFeature", each line ended by
/// CR LF, and a NUL.
/// \return 0 when \p key is null or empty or \p option is null. With a null
///   \p buffer, or a \p capacity below the estimate length(key) +
///   length(option) + length(code) + kFeatureBlockMargin, the estimate, and
///   nothing is written. Otherwise the characters written, NUL included.
std::uint32_t FormatFeature(const char16_t* key, const char16_t* option, const char16_t* code,
                            char16_t* buffer, std::uint32_t capacity);
/// The same on bytes; \p capacity counts bytes.
std::uint32_t FormatFeature(const char* key, const char* option, const char* code, char* buffer,
                            std::uint32_t capacity);

#endif  // BIDI_KEYSETTINGS_FORMAT_FEATURE_H
