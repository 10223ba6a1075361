// Splitting the settings text into its settings.
#include "client/settings_text.h"

namespace bidi_client {

// The text up to the next NUL at or after \p at; false when there is none.
static bool TakeUntilNul(std::u16string_view text, std::size_t& at, std::u16string& part) {
  const std::size_t nul = text.find(u'\0', at);
  if (nul == std::u16string_view::npos) return false;
  part.assign(text.substr(at, nul - at));
  at = nul + 1;
  return true;
}

std::optional<std::vector<Setting>> ParseSettings(std::u16string_view text) {
  std::vector<Setting> settings;
  std::size_t at = 0;
  // A block never starts with NUL (keys are not empty), so a NUL where a key
  // would start is the final one.
  while (at < text.size() && text[at] != u'\0') {
    Setting setting;
    if (!TakeUntilNul(text, at, setting.key) || !TakeUntilNul(text, at, setting.value)) {
      return std::nullopt;
    }
    if (at >= text.size() || text[at] != u'\0') return std::nullopt;
    ++at;
    settings.push_back(std::move(setting));
  }
  if (at + 1 != text.size()) return std::nullopt;
  return settings;
}

}  // namespace bidi_client
