// The settings text BiDiGetData answers with: per setting its key, NUL, its
// value, NUL, NUL; after the last setting one more NUL.
#ifndef BIDI_CLIENT_SETTINGS_TEXT_H
#define BIDI_CLIENT_SETTINGS_TEXT_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidi_client {

/// One setting: a PPD key and its value as text.
struct Setting {
  std::u16string key;
  std::u16string value;

  friend bool operator==(const Setting&, const Setting&) = default;
};

/// The settings of \p text, in the order given. nullopt unless \p text is
/// exactly a sequence of blocks (key not empty) followed by the final NUL.
std::optional<std::vector<Setting>> ParseSettings(std::u16string_view text);

}  // namespace bidi_client

#endif  // BIDI_CLIENT_SETTINGS_TEXT_H
