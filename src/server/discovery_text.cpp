// Conversion of a discovery result for the wire.
#include "server/discovery_text.h"

#include <algorithm>
#include <climits>

#include "foundation/str_util.h"

std::optional<std::u16string> DiscoveryText(const std::vector<char>& bytes) {
  // Zero bytes would make Convert read a terminator that is not there.
  if (bytes.empty() || bytes.size() > INT_MAX) return std::nullopt;
  StrUtil<char16_t, char> convert(CP_THREAD_ACP);
  int units = convert.Convert(bytes.data(), static_cast<int>(bytes.size()), true);
  if (units <= 0) return std::nullopt;
  // The client was told bytes.size() units; what conversion did not fill is zero.
  std::u16string text(bytes.size(), u'\0');
  std::copy_n(convert.Result(), std::min<std::size_t>(units, text.size()), text.begin());
  return text;
}
