// The four converter instances: two copies and the two code-page directions.
#include "foundation/str_util.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/code_page.h"

// The units to read: the given length, or the whole string and its terminator.
template <typename S>
static std::basic_string_view<S> SourceUnits(const S* source, int length) {
  if (length > 0) return {source, static_cast<std::size_t>(length)};
  return {source, std::char_traits<S>::length(source) + 1};
}

// Stores units plus one terminator as the new result; the count or 0.
template <typename D>
static int StoreResult(std::unique_ptr<D[]>& result, std::basic_string_view<D> units) {
  if (units.empty() || units.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  std::unique_ptr<D[]> text(new (std::nothrow) D[units.size() + 1]);
  if (!text) return 0;
  std::copy(units.begin(), units.end(), text.get());
  text[units.size()] = D{};
  result = std::move(text);
  return static_cast<int>(units.size());
}

static bool StartsWithUtf8Mark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

template <typename D, typename S>
int StrUtil<D, S>::Convert(const S* source, int length, bool allow_utf8) {
  if (source == nullptr || length < 0) return 0;
  const std::basic_string_view<S> units = SourceUnits(source, length);
  if constexpr (std::is_same_v<D, S>) {
    (void)allow_utf8;  // a copy has no code page
    return StoreResult<D>(result_, units);
  } else if constexpr (std::is_same_v<S, char>) {
    const std::uint32_t code_page = allow_utf8 && StartsWithUtf8Mark(units) ? CP_UTF8 : CodePage();
    const platform::Result<std::u16string> wide = platform::NarrowToWide(code_page, units);
    return wide ? StoreResult<D>(result_, *wide) : 0;
  } else {
    const bool has_mark = units.find(u'\xFEFF') != std::u16string_view::npos;
    const std::uint32_t code_page = allow_utf8 && has_mark ? CP_UTF8 : CodePage();
    const platform::Result<std::string> narrow = platform::WideToNarrow(code_page, units);
    return narrow ? StoreResult<D>(result_, *narrow) : 0;
  }
}

template class StrUtil<char16_t, char16_t>;
template class StrUtil<char16_t, char>;
template class StrUtil<char, char16_t>;
template class StrUtil<char, char>;
