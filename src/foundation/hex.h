// Hexadecimal text of byte strings, used for enciphered passwords, OEM key
// values and watermark text. Upper-case digits, high nibble first.
#ifndef BIDI_FOUNDATION_HEX_H
#define BIDI_FOUNDATION_HEX_H

#include <cstdint>

/// Writes two upper-case hexadecimal digits per byte ("0"-"9", "A"-"F"),
/// high nibble first, without a terminator.
/// \param [in] bytes     \p length bytes (may be null only when \p length is 0)
/// \param [out] out      receives 2 * length characters; null asks for the size
/// \param [in] capacity  size of \p out in characters
/// \return with a null \p out: 2 * length. Otherwise 2 * length when written,
///         0 when \p length is 0 or \p capacity is below 2 * length. 0 as
///         well for a negative length or one whose text would not fit an int.
int BytesToHex(const std::uint8_t* bytes, int length, char16_t* out, int capacity);

/// Decodes hexadecimal text. The byte count n is the text length divided by
/// two; an odd last character is ignored. Digits are read without regard to
/// case; other characters are not rejected: after upper-casing, a decimal
/// digit counts its value and anything else its code minus 55, and the byte
/// keeps the low 8 bits of 16 * first + second.
/// \param [in] text      NUL-terminated text, or null (n = 0)
/// \param [out] out      receives n bytes; null asks for the size
/// \param [in] capacity  size of \p out in bytes
/// \return with a null \p out: n. Otherwise the bytes written, or 0 when
///         \p capacity is below n.
int HexToBytes(const char16_t* text, std::uint8_t* out, int capacity);

#endif  // BIDI_FOUNDATION_HEX_H
