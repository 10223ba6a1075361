// Decimal numbers inside PPD values and setting texts: the integer and
// floating-point readers that entry records and key settings share. They
// never depend on the process locale: the decimal point is always ".".
#ifndef BIDI_PPD_NUMBER_TEXT_H
#define BIDI_PPD_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PPDParser {

/// An integer read from the start of a text and where reading stopped.
struct IntegerPrefix {
  std::int32_t value = 0;  ///< saturated at the 32-bit limits
  std::size_t end = 0;     ///< index just past the digits; 0 when there were none
};

/// Reads like the standard decimal string-to-integer conversion: leading
/// white space, an optional sign, then decimal digits. Without digits the
/// value is 0 and nothing counts as read (end 0, even past blanks or a sign).
IntegerPrefix ReadIntegerPrefix(std::u16string_view text);

/// The decimal floating-point number at the start of \p text, as the standard
/// string-to-double conversion reads it in the "C" locale: leading white
/// space, sign, digits with an optional "." and exponent; reading stops at the
/// first character that does not belong. No number gives 0. Hexadecimal
/// forms, "inf" and "nan" are not numbers here. Out-of-range values give the
/// infinity or zero of their sign.
double ReadDoublePrefix(std::u16string_view text);

/// \p text as one decimal floating-point number, blanks (space, tab) allowed
/// around it; nullopt when anything else is in the text, when it is empty or
/// when the number is out of the double range.
std::optional<double> ReadWholeDouble(std::u16string_view text);

/// \p value towards zero as a 32-bit integer, saturated at the limits; NaN
/// gives 0.
std::int32_t SaturateToInt32(double value);

}  // namespace PPDParser

#endif  // BIDI_PPD_NUMBER_TEXT_H
