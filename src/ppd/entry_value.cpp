// Parsing of the numeric entry values. Every read is bounded by the value's
// own length.
#include "ppd/entry_value.h"

#include "ppd/number_text.h"

namespace PPDParser {

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
static bool IsLineEnd(char16_t c) { return c == 0 || c == u'\n' || c == u'\r'; }
static bool EndsRangeNumber(char16_t c) { return IsLineEnd(c) || c == u';' || c == u')' || c == u':'; }

static std::size_t SkipBlanks(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The character at \p at, or NUL past the end (a line end for every caller).
static char16_t At(std::u16string_view text, std::size_t at) { return at < text.size() ? text[at] : 0; }

std::optional<RangeValue> ParseRangeValue(std::u16string_view value) {
  std::size_t at = SkipBlanks(value, 0);
  if (At(value, at) != u'(') return std::nullopt;
  ++at;
  RangeValue range;
  for (std::size_t index = 0;; ++index) {
    std::size_t end = at;
    while (end < value.size() && end - at < kMaxRangeNumberLength && !EndsRangeNumber(value[end])) ++end;
    const std::optional<double> number = ReadWholeDouble(value.substr(at, end - at));
    if (!number.has_value()) return std::nullopt;
    if (index < range.numbers.size()) range.numbers[index] = *number;
    const char16_t separator = At(value, end);
    at = end + 1;
    if (separator == u')') break;
    if (separator != u';') return std::nullopt;
  }
  at = SkipBlanks(value, at);
  if (At(value, at) != u':') return std::nullopt;
  range.invocation = value.substr(at + 1);
  return range;
}

// After a number read from \p at: blanks, then the character found there.
static std::size_t AfterNumber(std::u16string_view value, std::size_t at, std::int32_t* number) {
  const IntegerPrefix prefix = ReadIntegerPrefix(value.substr(at));
  *number = prefix.value;
  return SkipBlanks(value, at + prefix.end);
}

// The text after the colon at \p colon and the blanks that follow it.
static std::u16string_view TextAfterColon(std::u16string_view value, std::size_t colon) {
  return value.substr(SkipBlanks(value, colon + 1));
}

std::optional<NumberedText> ParseNumberedText(std::u16string_view value) {
  NumberedText result;
  const std::size_t at = AfterNumber(value, 0, &result.number);
  if (At(value, at) != u':') return std::nullopt;
  result.text = TextAfterColon(value, at);
  return result;
}

std::optional<MixedMediaValue> ParseMixedMediaValue(std::u16string_view value) {
  MixedMediaValue result;
  std::size_t at = 0;
  for (std::size_t index = 0;; ++index) {
    std::int32_t number = 0;
    at = AfterNumber(value, at, &number);
    if (index == 0) result.first = number;
    if (index == 1) result.second = number;
    const char16_t separator = At(value, at);
    if (separator == u':') break;
    if (separator != u';' && separator != u')') return std::nullopt;
    ++at;
  }
  result.text = TextAfterColon(value, at);
  return result;
}

}  // namespace PPDParser
