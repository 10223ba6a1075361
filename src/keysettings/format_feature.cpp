// One implementation over the unit type serves both widths.
#include "keysettings/format_feature.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "keysettings/code_text.h"

// Appends the ASCII text \p ascii to \p out, one unit per byte.
template <class C>
static void AppendAscii(std::basic_string<C>& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}

template <class C>
static std::uint32_t FormatFeatureOf(const C* key, const C* option, const C* code, C* buffer,
                                     std::uint32_t capacity) {
  if (key == nullptr || key[0] == 0 || option == nullptr) return 0;
  const std::basic_string_view<C> key_text(key);
  const std::basic_string_view<C> option_text(option);
  const std::basic_string_view<C> code_text = code != nullptr ? code : std::basic_string_view<C>();
  const std::uint32_t estimate = SizeOrZero(std::uint64_t{key_text.size()} + option_text.size() +
                                            code_text.size() + kFeatureBlockMargin);
  if (buffer == nullptr || estimate == 0 || capacity < estimate) return estimate;

  std::basic_string<C> block;
  AppendAscii(block, "%%BeginFeature: ");
  block.append(key_text);
  AppendAscii(block, " ");
  block.append(option_text);
  AppendAscii(block, "\r\n  ");
  if (code_text.empty()) {
    AppendAscii(block, "%%EmptyOption");
  } else {
    block.append(code_text);
  }
  AppendAscii(block, "\r\n%%EndFeature\r\n");
  std::copy(block.begin(), block.end(), buffer);
  buffer[block.size()] = 0;
  return static_cast<std::uint32_t>(block.size() + 1);
}

std::uint32_t FormatFeature(const char16_t* key, const char16_t* option, const char16_t* code,
                            char16_t* buffer, std::uint32_t capacity) {
  return FormatFeatureOf(key, option, code, buffer, capacity);
}

std::uint32_t FormatFeature(const char* key, const char* option, const char* code, char* buffer,
                            std::uint32_t capacity) {
  return FormatFeatureOf(key, option, code, buffer, capacity);
}
