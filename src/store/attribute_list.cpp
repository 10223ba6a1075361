// The attribute-list grammar and the lazily built per-record map.
#include "store/attribute_list.h"

#include <string_view>

#include "store/base_soup.h"

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

static const char16_t* SkipBlanks(const char16_t* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// Adds one item (no blanks, bars or NULs inside) to the map; false when it
// is malformed. Interns the name of a well-formed item.
static bool ParseItem(CBaseSoup* soup, std::u16string_view item, AttributeMap* map) {
  constexpr std::u16string_view kNameEnds = u"\r\n\"";
  const size_t name_end = std::min(item.find_first_of(kNameEnds), item.size());
  const std::u16string_view name = item.substr(0, name_end);
  std::u16string_view value;
  size_t end = name_end;
  if (end < item.size() && item[end] == u'"') {
    const std::u16string_view rest = item.substr(end + 1);
    value = rest.substr(0, std::min(rest.find_first_of(kNameEnds), rest.size()));
    end += 1 + value.size();
  }
  // Anything after the value, a closing quote included, spoils the item.
  if (end != item.size()) return false;
  const SoupSlotID slot = soup->InternString(std::u16string(name));
  if (slot < 0) return false;
  (*map)[slot] = std::u16string(value);
  return true;
}

AttributeMap ParseAttributeList(CBaseSoup* soup, const char16_t* text) {
  AttributeMap map;
  if (soup == nullptr || text == nullptr) return map;
  bool valid = true;
  const char16_t* next = text;
  for (;;) {
    const char16_t* item = SkipBlanks(next);
    next = item;
    while (*next != 0 && !IsBlank(*next) && *next != u'|') ++next;
    // Later items are still parsed (and their names interned) after a bad one.
    if (!ParseItem(soup, std::u16string_view(item, next - item), &map)) valid = false;
    next = SkipBlanks(next);
    if (*next != u'|') {
      if (*next != 0) valid = false;
      break;
    }
    ++next;
  }
  if (!valid) map.clear();
  return map;
}

LazyAttributes& LazyAttributes::operator=(const LazyAttributes&) {
  map_.reset();
  return *this;
}

int LazyAttributes::Has(CBaseSoup* soup, SoupSlotID list_slot, SoupSlotID attribute) {
  if (map_ == nullptr && soup != nullptr && list_slot >= 0) {
    map_ = std::make_unique<AttributeMap>(ParseAttributeList(soup, soup->GetString(list_slot)));
  }
  return map_ != nullptr && map_->count(attribute) != 0 ? 1 : 0;
}
