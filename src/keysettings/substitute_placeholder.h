// SubstitutePlaceholder: fills a value into a job-code template at every
// "<KEY>" placeholder, optionally escaped for a PostScript string literal.
#ifndef BIDI_KEYSETTINGS_SUBSTITUTE_PLACEHOLDER_H
#define BIDI_KEYSETTINGS_SUBSTITUTE_PLACEHOLDER_H

#include <cstdint>
#include <string>
#include <string_view>

/// How the value is written into the template.
enum class PlaceholderEscape {
  kAsIs,        ///< the value as given
  kPostScript,  ///< every byte outside printable ASCII, and "(", ")", "\", as "\ooo"
};

/// Copies \p templ with each placeholder "<" \p key ">" replaced by \p value.
///
/// The scan looks for the next "<"; when the key and ">" follow, that is a
/// placeholder; otherwise it resumes two characters after that "<". So in
/// "<<KEY>" the placeholder is not found, while in "<<<KEY>" it is.
/// \param [in] value null or empty removes the placeholders
/// \return 0 when \p key or \p templ is null. Otherwise the length of the
///   result plus its NUL, where each escaped replacement counts one unit more
///   than written (an upper bound); the written text ends at its NUL. With a
///   \p buffer, 0 as soon as a piece (the text before a placeholder and its
///   replacement, or the final rest) would not leave room for the NUL;
///   what was written before stays.
std::uint32_t SubstitutePlaceholder(const char16_t* key, const char16_t* value, const char16_t* templ,
                                    char16_t* buffer, std::uint32_t capacity, PlaceholderEscape escape);
/// The same on bytes. With kPostScript the wide form escapes the value's
/// bytes in the thread's ANSI code page (UTF-8 when it holds U+FEFF) and
/// writes each byte as one unit; the narrow form escapes the bytes as given.
std::uint32_t SubstitutePlaceholder(const char* key, const char* value, const char* templ, char* buffer,
                                    std::uint32_t capacity, PlaceholderEscape escape);

/// \p bytes with every byte that IsPlainStringChar refuses written as a
/// backslash and three octal digits.
std::string EscapePostScript(std::string_view bytes);

#endif  // BIDI_KEYSETTINGS_SUBSTITUTE_PLACEHOLDER_H
