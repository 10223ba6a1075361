// The value forms that range, job note, string soup and mixed media entries
// carry in their first other statement, taken apart for the record writers.
#ifndef BIDI_PPD_ENTRY_VALUE_H
#define BIDI_PPD_ENTRY_VALUE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PPDParser {

/// Longest number of a range list, in characters.
constexpr std::size_t kMaxRangeNumberLength = 254;

/// A range value: "(" up to five numbers separated by ";" ")" ":" invocation.
struct RangeValue {
  std::array<double, 5> numbers{};  ///< missing numbers are 0
  std::u16string_view invocation;   ///< everything after the colon
};

/// Parses a range value. Blanks may precede "(", surround each number and
/// follow ")". Each number is read up to the next ";", ")", ":" or line end
/// (at most kMaxRangeNumberLength characters) and must be one decimal number
/// as a whole. nullopt when the "(" or the ":" after ")" is missing, a number
/// is not a number, or a separator other than ";" or ")" ends one.
std::optional<RangeValue> ParseRangeValue(std::u16string_view value);

/// A "number:text" value.
struct NumberedText {
  std::int32_t number = 0;    ///< saturated at the 32-bit limits
  std::u16string_view text;   ///< after the colon and the blanks following it
};

/// Parses "number:text": the number as the standard decimal string-to-integer
/// conversion reads it, then blanks, then the colon. nullopt when the colon
/// does not follow.
std::optional<NumberedText> ParseNumberedText(std::u16string_view value);

/// A mixed-media value "number;number...:text" (")" also separates).
struct MixedMediaValue {
  std::int32_t first = 0;
  std::int32_t second = 0;
  std::u16string_view text;
};

/// Parses a mixed-media value; only the first two numbers are kept. nullopt
/// when a number is followed (after blanks) by anything but ";", ")" or ":",
/// or no colon comes.
std::optional<MixedMediaValue> ParseMixedMediaValue(std::u16string_view value);

}  // namespace PPDParser

#endif  // BIDI_PPD_ENTRY_VALUE_H
