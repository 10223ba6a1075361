// Reading and checking the pass phrase setting.
#include "crypto/pass_phrase.h"

#include <cstdlib>
#include <cstring>

// Used only when the setting is absent, and it goes through the same form check as a configured
// value.
static constexpr char kDefaultPassPhrase[] = "5B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82E";

static bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Zero-based: eight digits put the first dash at 8, four more put the next at 8 + 1 + 4 = 13, then
// 18 and 23.
static bool IsDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

static bool HasGuidForm(const char* text) {
  // Checked first, so the loop below never reads past the terminator.
  if (std::strlen(text) != kPassPhraseLength) return false;
  for (std::size_t i = 0; i < kPassPhraseLength; ++i) {
    if (IsDashPosition(i) ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::optional<std::u16string> ParsePassPhrase(const char* setting) {
  const char* text = setting ? setting : kDefaultPassPhrase;
  if (!HasGuidForm(text)) return std::nullopt;
  // The form is plain ASCII, so widening is a unit-by-unit copy.
  return std::u16string(text, text + kPassPhraseLength);
}

const char16_t* ConfiguredPassPhrase() {
  // Initialised once even when threads race here.
  static const std::optional<std::u16string> pass_phrase =
      ParsePassPhrase(std::getenv(kPassPhraseSetting));
  return pass_phrase ? pass_phrase->c_str() : nullptr;
}
