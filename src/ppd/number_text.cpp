// Number readers over UTF-16 text. The accepted characters are scanned here
// and only that ASCII prefix reaches the C library, under the "C" locale.
#include "ppd/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

namespace PPDParser {

// Reads decimal numbers in two steps: scanners find how far a number reaches, then its value is
// computed. ReadIntegerPrefix adds up the digits itself, while both double readers pass the span
// found by DecimalLength to ConvertDecimal. ReadDoublePrefix ignores whatever follows the number;
// ReadWholeDouble refuses it. Positions are indexes checked against the text's size, so the text
// needs no closing NUL.
static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// The white space the standard conversions skip.
static bool IsSpace(char16_t c) { return IsBlank(c) || (c >= u'\n' && c <= u'\r'); }

static std::size_t SkipSpace(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  return at;
}

static std::size_t SkipDigits(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

IntegerPrefix ReadIntegerPrefix(std::u16string_view text) {
  std::size_t at = SkipSpace(text, 0);
  const bool negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  if (at >= text.size() || !IsDigit(text[at])) return {};
  // Accumulate towards the sign's limit so both limits saturate exactly.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  // The negative side reaches one further: 2147483648 against 2147483647.
  const std::int64_t limit = negative ? kLimit : kLimit - 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Clamping at each digit keeps the product far inside 64 bits however long the run is, and the
    // loop still walks past every digit so that end is right. For "2147483650" the last step gives
    // 2147483650, which is cut to 2147483647.
    magnitude = std::min(limit, magnitude * 10 + (text[at] - u'0'));
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), at};
}

// Length of the decimal number starting at \p at (sign, digits, point,
// exponent), or 0 when no digit belongs to it.
static std::size_t DecimalLength(std::u16string_view text, std::size_t at) {
  const std::size_t start = at;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  const std::size_t integer_end = SkipDigits(text, at);
  std::size_t end = integer_end;
  bool has_digits = integer_end > at;
  if (end < text.size() && text[end] == u'.') {
    const std::size_t fraction_end = SkipDigits(text, end + 1);
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." is not.
    has_digits = has_digits || fraction_end > end + 1;
    end = fraction_end;
  }
  if (!has_digits) return 0;
  if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+')) ++exponent;
    const std::size_t exponent_end = SkipDigits(text, exponent);
    // An exponent without digits is left out of the number. "1e+" has length 1, so
    // ReadDoublePrefix returns 1 and ReadWholeDouble fails on the leftover "e+".
    if (exponent_end > exponent) end = exponent_end;
  }
  return end - start;
}

// Converts a scanned decimal number (ASCII only) in the "C" locale.
static double ConvertDecimal(std::u16string_view number, bool* out_of_range) {
  // Created on the first call and kept for all later ones.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // The scan lets through only digits, signs, the point and e or E, so narrowing loses nothing;
  // the copy also supplies the NUL that strtod needs.
  const std::string ascii(number.begin(), number.end());
  // The conversion does not clear errno on success, so an old ERANGE would look like a failure of
  // this number.
  errno = 0;
  const double value = c_locale != nullptr ? strtod_l(ascii.c_str(), nullptr, c_locale)
                                           : strtod(ascii.c_str(), nullptr);
  *out_of_range = errno == ERANGE;
  return value;
}

double ReadDoublePrefix(std::u16string_view text) {
  const std::size_t at = SkipSpace(text, 0);
  const std::size_t length = DecimalLength(text, at);
  if (length == 0) return 0.0;
  bool out_of_range = false;
  return ConvertDecimal(text.substr(at, length), &out_of_range);
}

std::optional<double> ReadWholeDouble(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t length = DecimalLength(text, at);
  if (length == 0) return std::nullopt;
  std::size_t end = at + length;
  while (end < text.size() && IsBlank(text[end])) ++end;
  // Catches a second number as well: "1 2" stops at the 2.
  if (end != text.size()) return std::nullopt;
  bool out_of_range = false;
  const double value = ConvertDecimal(text.substr(at, length), &out_of_range);
  // "1e999" is refused here, where ReadDoublePrefix returns infinity.
  if (out_of_range) return std::nullopt;
  return value;
}

std::int32_t SaturateToInt32(double value) {
  // Must come first, because fmax ignores a NaN and would return kMin.
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  // The clamp precedes the cast because converting a double outside the integer's range is
  // undefined. 3e9 gives 2147483647 and -2.9 gives -2.
  return static_cast<std::int32_t>(std::trunc(std::fmin(std::fmax(value, kMin), kMax)));
}

}  // namespace PPDParser
