// The ANSI code page of a Windows language id.
#include "platform/locale.h"

#include <array>

namespace platform {

namespace {
struct LocaleCodePage {
  std::uint16_t language_id;
  std::uint16_t code_page;
};
}  // namespace

static constexpr std::array<LocaleCodePage, 17> kTable = {{
    {0x0409, 1252},  // English
    {0x040C, 1252},  // French
    {0x0410, 1252},  // Italian
    {0x0407, 1252},  // German
    {0x040A, 1252},  // Spanish
    {0x0416, 1252},  // Portuguese (Brazil)
    {0x0413, 1252},  // Dutch
    {0x0406, 1252},  // Danish
    {0x040B, 1252},  // Finnish
    {0x0414, 1252},  // Norwegian
    {0x041D, 1252},  // Swedish
    {0x0411, 932},   // Japanese
    {0x0804, 936},   // Chinese (Simplified)
    {0x0404, 950},   // Chinese (Traditional)
    {0x0419, 1251},  // Russian
    {0x041F, 1254},  // Turkish
    {0x0415, 1250},  // Polish
}};

std::uint32_t DefaultAnsiCodePage(std::uint16_t language_id) {
  for (const LocaleCodePage& row : kTable) {
    if (row.language_id == language_id) return row.code_page;
  }
  return 0;
}

}  // namespace platform
