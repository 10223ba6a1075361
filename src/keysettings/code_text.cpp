// Code-page conversion for job code goes through the foundation converters
// with the UTF-8 switch on, as every narrow code text does.
#include "keysettings/code_text.h"

#include <algorithm>
#include <limits>

#include "foundation/str_util.h"

// Turns UTF-16 text into job code of either width and copies it out to callers' buffers. The char
// form of CodeText goes through NarrowForCodePage, the char16_t form is a plain copy. Empty text
// returns early because Convert takes length 0 as a request to read up to a NUL, which a view need
// not have.
std::optional<std::string> NarrowForCodePage(std::uint32_t code_page, std::u16string_view text) {
  if (text.empty()) return std::string();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  StrUtil<char, char16_t> converter(code_page);
  const int count = converter.Convert(text.data(), static_cast<int>(text.size()), true);
  if (count <= 0) return std::nullopt;
  return std::string(converter.Result(), static_cast<std::size_t>(count));
}

template <>
std::optional<std::u16string> CodeText<char16_t>(std::uint32_t, std::u16string_view text) {
  return std::u16string(text);
}

template <>
std::optional<std::string> CodeText<char>(std::uint32_t code_page, std::u16string_view text) {
  return NarrowForCodePage(code_page, text);
}

// With text "ab" the needed size is 3: a null buffer returns 3, a capacity of 2 returns 0 and
// writes nothing, and a capacity of 3 receives the text and its NUL.
template <class C>
std::uint32_t CopyCodeOut(std::basic_string_view<C> text, C* buffer, std::uint32_t capacity) {
  if (text.empty()) return 0;
  const std::uint32_t needed = SizeOrZero(std::uint64_t{text.size()} + 1);
  if (buffer == nullptr || needed == 0) return needed;
  if (capacity < needed) return 0;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return needed;
}

template std::uint32_t CopyCodeOut<char>(std::string_view, char*, std::uint32_t);
template std::uint32_t CopyCodeOut<char16_t>(std::u16string_view, char16_t*, std::uint32_t);

std::uint32_t SizeOrZero(std::uint64_t units) {
  return units <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(units) : 0;
}
