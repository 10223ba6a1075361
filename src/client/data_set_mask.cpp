// Parsing data-set masks from their names or numbers.
#include "client/data_set_mask.h"

#include <charconv>

namespace bidi_client {

namespace {
// Turns text such as "features,0x10" into a 32-bit mask, here 2 | 16 = 18. ParseDataSetMask cuts
// the text at commas, and ParseItem tries each piece as a name from the table, then as a number;
// one bad piece fails the whole text.
struct NamedBit {
  const char* name;
  std::uint32_t bit;
};
}  // namespace

static constexpr NamedBit kNames[] = {
    {"connection", kDataSetConnection}, {"features", kDataSetFeatures}, {"email", kDataSetEMail},
    {"defaults", kDataSetDefaults},     {"vp1", kDataSetVP1},           {"vp2", kDataSetVP2},
};

// Only the item is folded to lower case, so names in the table must be lower case already.
static bool SameName(std::string_view item, std::string_view name) {
  if (item.size() != name.size()) return false;
  for (std::size_t i = 0; i < item.size(); ++i) {
    char c = item[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

static std::optional<std::uint32_t> ParseItem(std::string_view item) {
  for (const NamedBit& named : kNames)
    if (SameName(item, named.name)) return named.bit;
  int base = 10;
  // A bare "0x" stays decimal: parsing stops at the x and the end check rejects it.
  if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
    item.remove_prefix(2);
    base = 16;
  }
  std::uint32_t value = 0;
  const char* end = item.data() + item.size();
  auto [at, error] = std::from_chars(item.data(), end, value, base);
  // Checking the end refuses trailing characters, as in "12a" or "2 ".
  if (item.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseDataSetMask(std::string_view text) {
  std::uint32_t mask = 0;
  for (;;) {
    // Without a comma the substr below takes all that is left; "email," leaves an empty last item,
    // which fails.
    const std::size_t comma = text.find(',');
    std::optional<std::uint32_t> item = ParseItem(text.substr(0, comma));
    if (!item) return std::nullopt;
    mask |= *item;
    if (comma == std::string_view::npos) return mask;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace bidi_client
