// printf-style formatting into new or caller-supplied buffers, narrow and
// wide. Both widths share one formatter: conversions follow printf, numbers
// always use the "C" locale (decimal point "."), and a wide template takes
// wide arguments for "%s" and "%c" and produces UTF-16.
//
// Supported: flags "-+ #0", width and precision (digits or "*"), length
// modifiers hh h l ll j z t (integers) and L (floating point), conversions
// d i u o x X e E f F g G a A c s %. "%s" takes a string of the template's
// width (null prints "(null)"); "%c" an int holding one unit. Anything else,
// "%n" and "%p" included, is a formatting error.
#ifndef BIDI_FOUNDATION_FORMAT_H
#define BIDI_FOUNDATION_FORMAT_H

#include <cstdarg>
#include <memory>

/// Formats into a newly allocated, NUL-terminated string that the caller owns.
/// \return null when \p format is null, on a formatting error, when the text
///         would be longer than INT_MAX - 1, or when the result is empty.
[[gnu::format(printf, 1, 2)]] std::unique_ptr<char[]> FormatNew(const char* format, ...);

/// As the narrow FormatNew, except that an empty result is an empty string
/// rather than null.
std::unique_ptr<char16_t[]> FormatNew(const char16_t* format, ...);

/// Formats into \p buffer or sizes the result.
/// \param [out] buffer   receives the text and a terminator; null asks for the size
/// \param [in] capacity  size of \p buffer in bytes, terminator included
/// \return with a null \p buffer: the bytes needed, terminator included.
///         Otherwise the bytes written including the terminator. 0 when
///         \p format is null, on a formatting error, or when the text does
///         not fit (the buffer then holds the text cut to fit, terminated,
///         if \p capacity is at least 1).
[[gnu::format(printf, 3, 4)]] int FormatInto(char* buffer, int capacity, const char* format,
                                             ...);

/// Wide twin of the narrow FormatInto, with one difference in the result:
/// with a buffer it is the number of characters written *without* the
/// terminator (so an empty result also gives 0). Null \p buffer: characters
/// needed, terminator included.
int FormatInto(char16_t* buffer, int capacity, const char16_t* format, ...);

/// va_list forms of FormatInto, for wrappers that take their own "...".
int FormatIntoV(char* buffer, int capacity, const char* format, std::va_list args);
int FormatIntoV(char16_t* buffer, int capacity, const char16_t* format, std::va_list args);

namespace foundation::detail {

/// The shared formatter. Writes at most capacity - 1 units and a terminator
/// (nothing when \p out is null or \p capacity is 0).
/// \return the length of the full expansion without the terminator, or -1
///         on a formatting error or a length above INT_MAX - 1.
template <typename C>
int VFormat(C* out, std::size_t capacity, const C* format, std::va_list args);

}  // namespace foundation::detail

#endif  // BIDI_FOUNDATION_FORMAT_H
