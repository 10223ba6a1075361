// One implementation over the unit type serves both widths.
#include "keysettings/format_feature.h"

#include <algorithm>
#include <string_view>

#include "keysettings/code_text.h"

// Copies \p text (ASCII bytes or units of C) to \p out; returns the end.
template <class C, class T>
static C* Put(C* out, std::basic_string_view<T> text) {
  return std::copy(text.begin(), text.end(), out);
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

  // The margin covers every fixed text and the NUL, so the block is written
  // in place.
  using namespace std::string_view_literals;
  C* out = Put(buffer, "%%BeginFeature: "sv);
  out = Put(out, key_text);
  out = Put(out, " "sv);
  out = Put(out, option_text);
  out = Put(out, "\r\n  "sv);
  out = code_text.empty() ? Put(out, "%%EmptyOption"sv) : Put(out, code_text);
  out = Put(out, "\r\n%%EndFeature\r\n"sv);
  *out = 0;
  return static_cast<std::uint32_t>(out - buffer + 1);
}

std::uint32_t FormatFeature(const char16_t* key, const char16_t* option, const char16_t* code,
                            char16_t* buffer, std::uint32_t capacity) {
  return FormatFeatureOf(key, option, code, buffer, capacity);
}

std::uint32_t FormatFeature(const char* key, const char* option, const char* code, char* buffer,
                            std::uint32_t capacity) {
  return FormatFeatureOf(key, option, code, buffer, capacity);
}
